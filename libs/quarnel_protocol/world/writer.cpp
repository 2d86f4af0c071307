/*
 * Sends client messages through one byte sink, either a socket's write half or one handed in. All
 * sends share one cipher state, so the first failed write marks the writer broken for good and
 * later sends return an error.
 */
#include "quarnel_protocol/world/writer.hpp"

#include <utility>

#include <fmt/format.h>

namespace quarnel_protocol::world::writer {

namespace {

// Owns the write half; shutting down goes through the same socket.
class ConnSink final : public transport::ByteWriter {
public:
    explicit ConnSink(transport::native::ConnWriter c) : conn(std::move(c)) {}
    transport::IoResult<size_t> write(std::span<const uint8_t> bytes) override { return conn.write(bytes); }
    transport::native::ConnWriter conn;
};

}  // namespace

WorldWriter::WorldWriter(transport::native::ConnWriter conn, EncrypterHalf encrypter, uint32_t language)
    : encrypter_(std::move(encrypter)), language_(language) {
    auto sink = std::make_unique<ConnSink>(std::move(conn));
    // The heap object stays put when its owner moves, so the lambda's pointer holds while the sink
    // lives.
    ConnSink* raw = sink.get();
    sink_ = std::move(sink);
    shutdown_ = [raw] { raw->conn.shutdown(); };
}

WorldWriter::WorldWriter(std::unique_ptr<transport::ByteWriter> sink, EncrypterHalf encrypter, uint32_t language,
                         std::function<void()> shutdown)
    : sink_(std::move(sink)), shutdown_(std::move(shutdown)), encrypter_(std::move(encrypter)), language_(language) {}

void WorldWriter::watch_sends() {
    // Emplacing over a live record would drop pairs not yet taken.
    if (!sent_) sent_.emplace();
}

std::vector<std::pair<uint16_t, uint64_t>> WorldWriter::take_sent() {
    if (!sent_) return {};
    return std::exchange(*sent_, {});
}

Result<void> WorldWriter::send(uint16_t opcode, std::span<const uint8_t> body) {
    if (broken_)
        return std::unexpected(
            Error(fmt::format("sending opcode {:#x}: the connection broke on an earlier write", opcode)));
    // Returning here keeps an oversized body from marking the connection broken.
    if (body.size() > kMaxClientBody) return send_packet(*sink_, &encrypter_, opcode, body);  // refused, nothing sent
    auto r = send_packet(*sink_, &encrypter_, opcode, body);
    if (!r) {
        broken_ = true;
        return r;
    }
    // Only the body counts: a 4-byte body is recorded as 4, header excluded.
    if (sent_) sent_->emplace_back(opcode, uint64_t(body.size()));
    return r;
}

void WorldWriter::shutdown() {
    // Calling an empty std::function would throw, and the callback is optional.
    if (shutdown_) shutdown_();
}

}  // namespace quarnel_protocol::world::writer
