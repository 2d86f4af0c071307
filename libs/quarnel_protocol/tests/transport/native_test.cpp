#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

#include "quarnel_protocol/tests/fake_logon_server.hpp"
#include "quarnel_protocol/transport/native.hpp"

namespace quarnel_protocol::transport::native {
namespace {

using namespace std::chrono_literals;
using testing::FakeLogonServer;
using testing::Peer;

Conn connect_to(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto c = Conn::connect(reinterpret_cast<sockaddr*>(&a), sizeof a);
    EXPECT_TRUE(c);
    return std::move(*c);
}

TEST(Conn, ExactReadsWritesAndTimeout) {
    std::vector<uint8_t> big(1 << 20);
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 31);
    std::vector<uint8_t> echoed;
    FakeLogonServer server([&](std::unique_ptr<Peer>& p, int) {
        if (auto got = p->read(big.size())) echoed = *got;
        p->write(std::vector<uint8_t>{1, 2, 3});
        p->read(1);  // hold the connection open, silent, until the client closes
        return false;
    });
    Conn conn = connect_to(server.port());
    ASSERT_TRUE(conn.set_nodelay(true));
    ASSERT_TRUE(conn.write_all(big));
    std::array<uint8_t, 3> three{};
    ASSERT_TRUE(conn.read_exact(three));
    EXPECT_EQ(three, (std::array<uint8_t, 3>{1, 2, 3}));

    ASSERT_TRUE(conn.set_read_timeout(100ms));
    std::array<uint8_t, 1> one{};
    auto r = conn.read_exact(one);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "read timed out");
    conn.shutdown();
    server.join();
    EXPECT_EQ(echoed, big);
}

TEST(Conn, EarlyEndOfStreamFailsToFillTheBuffer) {
    FakeLogonServer server([](std::unique_ptr<Peer>& p, int) {
        p->write(std::vector<uint8_t>{9, 9});
        return false;
    });
    Conn conn = connect_to(server.port());
    std::array<uint8_t, 4> four{};
    auto r = conn.read_exact(four);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), IoError::eof());
    EXPECT_EQ(r.error().text(), "failed to fill whole buffer");
}

TEST(Conn, ShutdownOfTheWriterWakesABlockedReader) {
    FakeLogonServer server([](std::unique_ptr<Peer>& p, int) {
        p->read(1);  // silent until the client is done
        return false;
    });
    Conn conn = connect_to(server.port());
    auto halves = std::move(conn).split();
    ASSERT_TRUE(halves);
    auto& [reader, writer] = *halves;
    // No read time-out: without the shutdown this read would wait for ever.
    auto blocked = std::async(std::launch::async, [&reader = reader] {
        std::array<uint8_t, 8> buf{};
        return reader.read_exact(buf);
    });
    EXPECT_EQ(blocked.wait_for(100ms), std::future_status::timeout);
    writer.shutdown();
    ASSERT_EQ(blocked.wait_for(5s), std::future_status::ready);
    auto r = blocked.get();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), IoError::eof());
    // Later writes fail instead of raising a signal.
    std::array<uint8_t, 1> b{};
    EXPECT_FALSE(writer.write_all(b));
}

// The stop ends a read blocked on a watched connection, shuts a connection watched after it at once,
// and leaves alone a connection whose watch has ended.
TEST(StopSignal, EndsTheReadsOfWatchedConnectionsOnly) {
    FakeLogonServer server([](std::unique_ptr<Peer>& p, int) {
        p->write(std::vector<uint8_t>{9});
        p->read(1);  // silent until the client is done
        return true;
    });
    Conn watched = connect_to(server.port());
    Conn released = connect_to(server.port());
    StopSignal signal;
    auto watch = StopSignal::watch(&signal, watched);
    { auto ended = StopSignal::watch(&signal, released); }
    // No read time-out: without the stop this read would wait for ever.
    auto blocked = std::async(std::launch::async, [&watched] {
        std::array<uint8_t, 8> buf{};
        return watched.read_exact(buf);
    });
    EXPECT_EQ(blocked.wait_for(100ms), std::future_status::timeout);
    signal.stop();
    ASSERT_EQ(blocked.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(blocked.get().error(), IoError::eof());
    EXPECT_TRUE(signal.stopped());

    Conn late = connect_to(server.port());
    auto late_watch = StopSignal::watch(&signal, late);
    std::array<uint8_t, 1> byte{};
    ASSERT_TRUE(late.set_read_timeout(5s));
    // Whatever arrived before the watch may still be read; after it the stream ends.
    auto late_read = late.read_exact(byte);
    if (late_read) late_read = late.read_exact(byte);
    EXPECT_EQ(late_read.error(), IoError::eof()) << "watched after the stop";

    ASSERT_TRUE(released.set_read_timeout(5s));
    ASSERT_TRUE(released.read_exact(byte)) << "its watch ended before the stop";
    EXPECT_EQ(byte[0], 9);
}

// The stop aborts a connect that waits for a server that does not answer (a listener whose queue of
// connections is full drops the handshake), and a connect begun after the stop fails at once.
TEST(StopSignal, AbortsAConnectUnderWay) {
    const testing::UnansweredListener silent;
    ASSERT_TRUE(silent.ok());
    StopSignal signal;
    auto dialling = std::async(std::launch::async, [&] {
        return Conn::connect(silent.address(), silent.address_length(), &signal);
    });
    EXPECT_EQ(dialling.wait_for(200ms), std::future_status::timeout) << "the server does not answer";
    signal.stop();
    ASSERT_EQ(dialling.wait_for(2s), std::future_status::ready);
    EXPECT_FALSE(dialling.get());

    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(Conn::connect(silent.address(), silent.address_length(), &signal));
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
}

TEST(Conn, HalvesOutliveEachOther) {
    FakeLogonServer server([](std::unique_ptr<Peer>& p, int) {
        auto got = p->read(2);
        if (got) p->write(*got);
        return false;
    });
    Conn conn = connect_to(server.port());
    auto halves = std::move(conn).split();
    ASSERT_TRUE(halves);
    ConnReader reader = std::move(halves->first);
    {
        ConnWriter writer = std::move(halves->second);
        ASSERT_TRUE(writer.write_all(std::vector<uint8_t>{7, 8}));
    }  // the writer's handle closes; the socket stays open for the reader
    std::array<uint8_t, 2> back{};
    ASSERT_TRUE(reader.read_exact(back));
    EXPECT_EQ(back, (std::array<uint8_t, 2>{7, 8}));
}

}  // namespace
}  // namespace quarnel_protocol::transport::native
