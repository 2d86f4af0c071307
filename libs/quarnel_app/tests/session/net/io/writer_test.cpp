#include <gtest/gtest.h>

#include <thread>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/tests/session/trace_file.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace session_net_io_writer_test_file {

namespace {

using quarnel_fixtures::log_lines_with;

using namespace quarnel_app::net;
using namespace quarnel_app::net::io;
using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using CK = ClientCommandKind;

quarnel_srp::SessionKey writer_key() {
    quarnel_srp::SessionKey k{};
    for (size_t i = 0; i < k.size(); ++i) k[i] = uint8_t(11 * i + 2);
    return k;
}

// What one fake connection received, readable from the test thread.
struct Wire {
    std::mutex mutex;
    std::vector<Bytes> frames;
    std::atomic<bool> shut{false};
    std::atomic<bool> fail{false};

    // (opcode, body) of every frame so far, deciphered in order.
    std::vector<std::pair<uint16_t, Bytes>> sent() {
        std::lock_guard lock(mutex);
        quarnel_srp::vanilla_header::DecrypterHalf dec(writer_key());
        std::vector<std::pair<uint16_t, Bytes>> out;
        for (Bytes f : frames) {
            dec.decrypt(std::span(f).first(6));
            out.push_back({uint16_t(f[2] | f[3] << 8), Bytes(f.begin() + 6, f.end())});
        }
        return out;
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return frames.size();
    }
};

struct WireSink final : quarnel_protocol::transport::ByteWriter {
    std::shared_ptr<Wire> wire;
    explicit WireSink(std::shared_ptr<Wire> w) : wire(std::move(w)) {}
    quarnel_protocol::transport::IoResult<size_t> write(std::span<const uint8_t> bytes) override {
        if (wire->fail || wire->shut) return std::unexpected(quarnel_protocol::IoError::os(32));
        std::lock_guard lock(wire->mutex);
        wire->frames.emplace_back(bytes.begin(), bytes.end());
        return bytes.size();
    }
};

WorldWriter writer_on(const std::shared_ptr<Wire>& wire) {
    return WorldWriter(std::make_unique<WireSink>(wire), quarnel_srp::vanilla_header::EncrypterHalf(writer_key()), 7,
                       [wire] { wire->shut = true; });
}

// The writer thread with its channels.
struct Writer {
    std::pair<engine::Sender<ClientCommand>, engine::Receiver<ClientCommand>> commands =
        engine::unbounded<ClientCommand>();
    std::pair<engine::Sender<WorldWriter>, engine::Receiver<WorldWriter>> handover = engine::unbounded<WorldWriter>();
    PingHandle ping = std::make_shared<SharedPingClock>();
    std::optional<engine::Sender<ClientCommand>> tx{commands.first};
    WriterOptions options;
    std::thread thread;

    // The thread starts at once unless told to wait, so that a test can queue for it first.
    explicit Writer(WriterOptions o, bool start_now = true) : options(o) {
        if (start_now) start();
    }
    void start() {
        thread = std::thread([rx = commands.second, hv = handover.second, p = ping, o = options]() mutable {
            writer_loop(std::move(rx), std::move(hv), p, o);
        });
        commands.first = engine::unbounded<ClientCommand>().first;  // only `tx` keeps the channel
        handover.second = engine::unbounded<WorldWriter>().second;
    }
    ~Writer() { stop(); }
    void stop() {
        tx.reset();
        if (thread.joinable()) thread.join();
    }
    void send(ClientCommand c) { ASSERT_TRUE(tx->send(std::move(c))); }
    // Waits until the thread has taken everything sent so far (receivers that are ready together are
    // served in turn, so a hand-over sent after commands may be taken before them).
    void settle() {
        const auto end = std::chrono::steady_clock::now() + 3s;
        while ((tx->len() > 0 || handover.first.len() > 0) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(5ms);
    }
    void hand(const std::shared_ptr<Wire>& wire) {
        settle();
        ASSERT_TRUE(handover.first.send(writer_on(wire)));
        settle();
    }
};

template <class F>
bool eventually(F f, std::chrono::milliseconds limit = 3s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (f()) return true;
        std::this_thread::sleep_for(2ms);
    }
    return f();
}

TEST(WriterThread, WarningsAreCappedPerConnection) {
    engine::log::clear_recent();
    Writer w({.ping_interval = 1h});
    for (int i = 0; i < 20; ++i) w.send(ClientCommand::make<CK::AttackStop>());
    auto wire = std::make_shared<Wire>();
    w.hand(wire);
    w.send(ClientCommand::make<CK::QueryTime>());
    ASSERT_TRUE(eventually([&] { return wire->count() == 1; }));
    EXPECT_EQ(log_lines_with("net: dropping command — not connected: AttackStop"), 8u);
    // A broken connection: the counter starts again at the new connection and stops at 8.
    wire->fail = true;
    for (int i = 0; i < 12; ++i) w.send(ClientCommand::make<CK::QueryTime>());
    w.stop();
    EXPECT_EQ(log_lines_with("net: send failed: "), 8u);
    EXPECT_EQ(wire->sent().front().first, 0x1CE);  // CMSG_QUERY_TIME
    EXPECT_TRUE(wire->shut);                        // the exit woke the reader's side
}

TEST(WriterThread, PingsOnTheIntervalAndRestartsTheSequenceOnANewConnection) {
    Writer w({.ping_interval = 40ms});
    auto first = std::make_shared<Wire>();
    w.hand(first);
    ASSERT_TRUE(eventually([&] { return first->count() >= 2; }));
    auto pings = first->sent();
    EXPECT_EQ(pings[0].first, 0x1DC);
    EXPECT_EQ(pings[0].second, (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));  // sequence 1, latency 0
    EXPECT_EQ(pings[1].second[0], 2);
    {
        std::lock_guard lock(w.ping->mutex);
        w.ping->clock.record_pong(w.ping->clock.sequence, w.ping->clock.sent_at.value() + 25ms);
    }
    ASSERT_TRUE(eventually([&] { return first->count() >= 3; }));
    // The measured latency travels with the next ping (a later pong may already have replaced it).
    EXPECT_EQ(first->sent()[2].second[4], 25);

    auto second = std::make_shared<Wire>();
    w.hand(second);
    ASSERT_TRUE(eventually([&] { return second->count() >= 1; }));
    EXPECT_TRUE(first->shut);  // the old connection is closed
    EXPECT_EQ(second->sent()[0].second, (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
}

// Nothing tells the writer that a session ended: a command after it goes to the old connection and
// fails there, and the pings keep going to it too.
TEST(WriterThread, TheLastWriterStaysWhenItsConnectionIsGone) {
    engine::log::clear_recent();
    Writer w({.ping_interval = 30ms});
    auto wire = std::make_shared<Wire>();
    w.hand(wire);
    wire->fail = true;  // the server closed the connection
    w.send(ClientCommand::make<CK::QueryTime>());
    ASSERT_TRUE(eventually([&] { return log_lines_with("net: ping send failed: ") >= 2; }));
    EXPECT_EQ(log_lines_with("net: send failed: sending opcode 0x1ce: "), 1u);
    EXPECT_EQ(log_lines_with("not connected"), 0u);
    EXPECT_FALSE(wire->shut);
}

// A ping that falls due while commands keep coming is not put off until they stop. With no interval
// the ping is due at every turn, so only a choice that favours the commands lets them all go first.
TEST(WriterThread, ADuePingIsNotStarvedByWaitingCommands) {
    Writer w({.ping_interval = 0ms}, false);
    auto wire = std::make_shared<Wire>();
    ASSERT_TRUE(w.handover.first.send(writer_on(wire)));
    constexpr int kCommands = 2000;
    for (int i = 0; i < kCommands; ++i) w.send(ClientCommand::make<CK::QueryTime>());
    w.start();
    ASSERT_TRUE(eventually([&] { return wire->count() > size_t(kCommands); }, 20s));
    w.stop();
    const auto sent = wire->sent();
    size_t first_ping = sent.size(), commands = 0;
    for (size_t i = 0; i < sent.size(); ++i) {
        if (sent[i].first == 0x1DC && first_ping == sent.size()) first_ping = i;
        commands += sent[i].first == 0x1CE;
    }
    EXPECT_EQ(commands, size_t(kCommands));
    EXPECT_LT(first_ping, size_t(kCommands)) << "the first ping waited for every command";
}

TEST(WriterTrace, SentPacketsAreTracedOnceEach) {
    const quarnel_app::testing::TraceFile trace("out");
    auto wire = std::make_shared<Wire>();
    WorldWriter w = writer_on(wire);
    trace_sends(w);  // the record is off: nothing
    w.watch_sends();
    trace_sends(w);  // on, nothing sent: nothing
    ASSERT_TRUE(w.ping(1, 0));
    trace_sends(w);
    ASSERT_TRUE(w.sent().has_value()) << "the record stays on";
    EXPECT_TRUE(w.sent()->empty()) << "the traced pairs are taken out of the record";
    trace_sends(w);  // each packet once
    using Line = quarnel_app::testing::TraceFile::Line;
    EXPECT_EQ(trace.lines(), (std::vector<Line>{{"out", "0x01dc CMSG_PING len=8"}})) << trace.text();
}

// The trace keeps every dropped and failed command, past the warnings' cap, and the thread records
// what it sends on a connection that arrived while "out" was on.
TEST(WriterTrace, DroppedAndFailedCommandsAreTracedEveryTime) {
    const quarnel_app::testing::TraceFile trace("wire,out");
    Writer w({.ping_interval = 1h});
    for (int i = 0; i < 10; ++i) w.send(ClientCommand::make<CK::AttackStop>());
    auto wire = std::make_shared<Wire>();
    w.hand(wire);
    w.send(ClientCommand::make<CK::QueryTime>());
    ASSERT_TRUE(eventually([&] { return wire->count() == 1; }));
    wire->fail = true;
    for (int i = 0; i < 10; ++i) w.send(ClientCommand::make<CK::QueryTime>());
    w.stop();
    EXPECT_EQ(trace.count("wire", "DROPPED — no live session: AttackStop"), 10u) << trace.text();
    EXPECT_EQ(trace.count("wire", "SEND FAILED: sending opcode 0x1ce: "), 10u) << trace.text();
    EXPECT_EQ(trace.count("out"), 1u) << trace.text();
    EXPECT_EQ(trace.count("out", "0x01ce CMSG_QUERY_TIME len=0"), 1u) << trace.text();
}

TEST(WriterThread, AClosedHandoverDoesNotEndTheThread) {
    Writer w({.ping_interval = 1h});
    auto wire = std::make_shared<Wire>();
    w.hand(wire);
    w.handover.first = engine::unbounded<WorldWriter>().first;  // the reader thread has gone
    w.send(ClientCommand::make<CK::QueryTime>());
    ASSERT_TRUE(eventually([&] { return wire->count() == 1; }));
}

}  // namespace
}  // namespace session_net_io_writer_test_file
