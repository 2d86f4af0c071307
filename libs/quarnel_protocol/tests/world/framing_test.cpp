// Client and server frames, and the writing half's common write path.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "quarnel_protocol/transport/memory.hpp"
#include "quarnel_protocol/world/reader.hpp"
#include "quarnel_protocol/world/writer.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_protocol::world {
namespace {

using Bytes = std::vector<uint8_t>;
using quarnel_srp::SessionKey;

SessionKey key() {
    SessionKey k{};
    // The cast keeps the low byte. Both cipher halves in a test must start from this same key, or
    // the headers come out as noise.
    for (size_t i = 0; i < k.size(); ++i) k[i] = uint8_t(i * 7 + 1);
    return k;
}

// Accepts `budget` bytes, then fails every write.
class FailingWriter final : public transport::ByteWriter {
public:
    explicit FailingWriter(size_t budget) : budget_(budget) {}
    // A write larger than the budget is a short write that succeeds with the smaller count. The
    // error comes on the next call, once the budget is zero, so a caller has to write the rest
    // itself to see it.
    transport::IoResult<size_t> write(std::span<const uint8_t> bytes) override {
        if (budget_ == 0) return std::unexpected(IoError::os(EPIPE));
        const size_t n = std::min(budget_, bytes.size());
        budget_ -= n;
        written.insert(written.end(), bytes.begin(), bytes.begin() + long(n));
        return n;
    }
    // Public so that a test can count what got out before the failure.
    Bytes written;

private:
    size_t budget_;
};

TEST(Framing, ClientHeaderPlainAndEnciphered) {
    transport::MemoryWriter out;
    ASSERT_TRUE(send_packet(out, nullptr, 0x1ED, {}));
    // Two bytes of big-endian size, then four of little-endian opcode. The size counts the opcode
    // and the body but not itself, so an empty body gives 4.
    EXPECT_EQ(out.bytes, (Bytes{0x00, 0x04, 0xED, 0x01, 0x00, 0x00}));

    EncrypterHalf enc(key());
    DecrypterHalf server_side(key());  // the server deciphers client headers with the same algorithm
    transport::MemoryWriter ciphered;
    const Bytes body{1, 2, 3};
    ASSERT_TRUE(send_packet(ciphered, &enc, 0x037, body));
    ASSERT_EQ(ciphered.bytes.size(), 9u);
    // The cipher covers the six header bytes and no more; the body is compared as it went out.
    // Three body bytes and four of opcode make the size 7.
    Bytes header(ciphered.bytes.begin(), ciphered.bytes.begin() + 6);
    server_side.decrypt(header);
    EXPECT_EQ(header, (Bytes{0x00, 0x07, 0x37, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Bytes(ciphered.bytes.begin() + 6, ciphered.bytes.end()), body);
}

TEST(Framing, OversizedBodyIsRefusedBeforeAnythingMoves) {
    EncrypterHalf enc(key());
    transport::MemoryWriter out;
    // The size field holds the body plus four. At this length it reads 0xFFFF, so one byte more
    // would not fit in it.
    const Bytes largest(kMaxClientBody, 0);
    ASSERT_TRUE(send_packet(out, nullptr, 1, largest));
    EXPECT_EQ(out.bytes[0], 0xFF);
    EXPECT_EQ(out.bytes[1], 0xFF);
    out.bytes.clear();
    auto r = send_packet(out, &enc, 0x1ED, Bytes(kMaxClientBody + 1, 0));
    ASSERT_FALSE(r);
    EXPECT_TRUE(out.bytes.empty());
    // The cipher's position must not move for a refused packet. If it did, the next header would
    // be enciphered at a place the peer has not reached, and the peer could not read it.
    EXPECT_EQ(enc.index(), 0);
    EXPECT_NE(r.error().to_string().find("0x1ed"), std::string::npos);
}

TEST(Framing, WriteErrorNamesTheOpcode) {
    FailingWriter w(0);
    auto r = send_packet(w, nullptr, 0x1ED, Bytes{1});
    ASSERT_FALSE(r);
    // Finding the text at position 0 is a prefix test; what follows is the system's own wording.
    EXPECT_EQ(r.error().to_string().rfind("sending opcode 0x1ed: ", 0), 0u);
}

TEST(Framing, ServerFrameSizes) {
    struct Case {
        uint16_t size;
        size_t body;
    };
    // A server size counts the two opcode bytes and the body. Sizes 0 and 1 are too small even for
    // the opcode and must give an empty body, not a wrapped length; size 3 gives one byte.
    for (auto [size, body] : {Case{0, 0}, Case{1, 0}, Case{2, 0}, Case{3, 1}}) {
        // Two body bytes are on offer in each case, so reading too far shows up in the consumed
        // count.
        Bytes wire{uint8_t(size >> 8), uint8_t(size), 0xFA, 0x00, 0xAB, 0xCD};
        transport::MemoryReader in(wire);
        auto f = read_frame(in, nullptr);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->body.size(), body);
        EXPECT_EQ(in.consumed(), 4 + body);
    }
}

TEST(Framing, ReceiveErrors) {
    // Size 8 less the two opcode bytes promises a body of six, and none follows.
    const Bytes header_only{0x00, 0x08, 0xED, 0x01};
    transport::MemoryReader in(header_only);
    auto r = recv_packet(in, nullptr);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "reading world body (opcode 0x1ed, 6 bytes): failed to fill whole buffer");
    transport::MemoryReader none(std::span<const uint8_t>{});
    EXPECT_EQ(recv_packet(none, nullptr).error().to_string(), "reading world header: failed to fill whole buffer");
    // This frame is whole, so reading it works; the parser is what runs out of bytes, and the
    // error starts with another context.
    const Bytes bad = quarnel_fixtures::world::server_frame(0x04C, {0, 0, 0, 0});
    transport::MemoryReader pb(bad);
    EXPECT_EQ(recv_packet(pb, nullptr).error().to_string(), "parsing opcode 0x4c: failed to fill whole buffer");
}

// Gives its bytes, then ends the way a connection does: closed (no error) or with an error.
class EndingReader final : public transport::ByteReader {
public:
    EndingReader(Bytes data, std::optional<IoError> end) : data_(std::move(data)), end_(end) {}
    transport::IoResult<size_t> read(std::span<uint8_t> out) override {
        if (pos_ == data_.size()) {
            // Without an error set, a read of zero bytes stands for a closed connection. Later
            // reads end the same way.
            if (end_) return std::unexpected(*end_);
            return size_t(0);
        }
        const size_t n = std::min(out.size(), data_.size() - pos_);
        std::copy_n(data_.begin() + long(pos_), n, out.begin());
        pos_ += n;
        return n;
    }

private:
    Bytes data_;
    size_t pos_ = 0;
    std::optional<IoError> end_;
};

// However the connection ends, the reader gives the read's own error: a peer that closed it is the
// end-of-data error, wherever in a frame it stopped.
TEST(WorldReader, AnEndedConnectionGivesTheReadsOwnError) {
    // Two enciphered frames; each case keeps the first whole and ends somewhere after it.
    EncrypterHalf server(key());
    Bytes stream;
    for (int i = 0; i < 2; ++i) {
        Bytes frame = quarnel_fixtures::world::server_frame(0x1DD, {1, 2, 3, 4, 5, 6});
        // Only the four header bytes are enciphered, and one cipher runs through both frames, so
        // they must be read in the order they were made.
        server.encrypt(std::span(frame).first(4));
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    // Each frame is 4 + 6 = 10 bytes. An extra of 2 stops inside the second header, 5 after one
    // body byte and 7 after three.
    const size_t one = stream.size() / 2;
    auto first = [&](size_t extra) { return Bytes(stream.begin(), stream.begin() + long(one + extra)); };
    struct Case {
        const char* name;
        Bytes bytes;
        std::optional<IoError> end;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"closed between messages", first(0), std::nullopt, "failed to fill whole buffer"},
        {"closed inside a header", first(2), std::nullopt, "failed to fill whole buffer"},
        {"closed inside a body", first(7), std::nullopt, "failed to fill whole buffer"},
        {"reset", first(0), IoError::os(ECONNRESET), std::strerror(ECONNRESET)},
        {"reset inside a body", first(5), IoError::os(ECONNRESET), std::strerror(ECONNRESET)},
        {"another failure", first(0), IoError::os(EIO), std::strerror(EIO)},
        {"a time-out", first(0), IoError::timed_out(), "read timed out"},
    };
    for (const Case& c : cases) {
        // The decrypter has to be new for each case, because the stream starts again from the
        // first header.
        reader::WorldReader r(std::make_unique<EndingReader>(c.bytes, c.end), DecrypterHalf(key()));
        ASSERT_TRUE(r.poll()) << c.name;
        auto end = r.poll();
        ASSERT_FALSE(end) << c.name;
        EXPECT_EQ(end.error().to_string(), "world stream closed: " + c.text) << c.name;
        const IoError* io = end.error().cause<IoError>();
        // Comparing optionals makes a missing cause a test failure instead of a null dereference.
        EXPECT_EQ(io ? std::optional(*io) : std::nullopt, c.end.value_or(IoError::eof())) << c.name;
    }
}

TEST(Writer, RecordsSentFramesAndBreaksOnAFailedWrite) {
    // Room for the whole first frame, 6 + 2, and then for the header and three body bytes of the
    // 0x38 frame. The refused packet between them takes none of it.
    auto sink = std::make_unique<FailingWriter>(6 + 2 + 6 + 3);
    // The writer takes ownership of the sink; this pointer is good for as long as w lives.
    FailingWriter* raw = sink.get();
    writer::WorldWriter w(std::move(sink), EncrypterHalf(key()), 1);
    ASSERT_TRUE(w.send(0x37, Bytes{1, 2}));  // before watching: not recorded
    w.watch_sends();
    w.watch_sends();
    EXPECT_TRUE(w.sent()->empty());
    ASSERT_FALSE(w.send(1, Bytes(kMaxClientBody + 1, 0)));  // refused whole: nothing written, not broken
    EXPECT_FALSE(w.broken());
    ASSERT_FALSE(w.send(0x38, Bytes(8, 0)));  // part of the frame got out
    EXPECT_TRUE(w.broken());
    const size_t written = raw->written.size();
    auto later = w.send(0x39, {});
    ASSERT_FALSE(later);
    EXPECT_EQ(raw->written.size(), written);
    EXPECT_TRUE(w.sent()->empty());
}

TEST(Writer, KeepsTheRecordAcrossWatchCalls) {
    writer::WorldWriter w(std::make_unique<transport::MemoryWriter>(), EncrypterHalf(key()), 7);
    w.watch_sends();
    ASSERT_TRUE(w.send(0x1DC, Bytes{1, 2, 3, 4}));
    w.watch_sends();
    ASSERT_TRUE(w.send(0x4B, {}));
    // A record is the opcode and the body length without the header. The second watch call keeps
    // what the first one gathered.
    EXPECT_EQ(*w.sent(), (std::vector<std::pair<uint16_t, uint64_t>>{{0x1DC, 4}, {0x4B, 0}}));
}

}  // namespace
}  // namespace quarnel_protocol::world
