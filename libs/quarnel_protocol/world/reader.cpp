/*
 * Pulls one frame at a time off an authenticated connection and turns it into session events. Both
 * constructors end in the same ByteReader pointer, so poll and recv do not care where the bytes
 * come from. They share that source and the decrypter, so each call takes the next frame,
 * whichever of the two is used.
 */
#include "quarnel_protocol/world/reader.hpp"

#include <fmt/format.h>

#include "quarnel_protocol/events/decode.hpp"
#include "quarnel_protocol/messages/opcode_names.hpp"
#include "quarnel_protocol/messages/parse.hpp"

namespace quarnel_protocol::world::reader {

namespace {

class ConnSource final : public transport::ByteReader {
public:
    explicit ConnSource(transport::native::ConnReader c) : conn(std::move(c)) {}
    transport::IoResult<size_t> read(std::span<uint8_t> out) override { return conn.read(out); }
    transport::native::ConnReader conn;
};

}  // namespace

WorldReader::WorldReader(transport::native::ConnReader conn, DecrypterHalf decrypter)
    : source_(std::make_unique<ConnSource>(std::move(conn))), decrypter_(std::move(decrypter)) {}

WorldReader::WorldReader(std::unique_ptr<transport::ByteReader> source, DecrypterHalf decrypter)
    : source_(std::move(source)), decrypter_(std::move(decrypter)) {}

Result<events::Poll> WorldReader::poll() {
    auto f = read_frame(*source_, &decrypter_);
    // Header and body failures get the same context here; the opcode and length held in FrameError
    // are dropped.
    if (!f) return std::unexpected(Error(f.error().error).with_context("world stream closed"));
    events::Poll out;
    out.opcode = f->opcode;
    auto parsed = messages::parse::parse_server_with_tail(f->opcode, f->body);
    if (!parsed) {
        out.kind = events::Poll::Kind::Malformed;
        out.text = fmt::format("opcode {:#06x} ({}): {} [{}B: {}]", f->opcode,
                               messages::opcode_names::opcode_name(f->opcode).value_or("?"), parsed.error().text,
                               f->body.size(), hex_preview(f->body, 64));
        return out;
    }
    // The unread tail is taken before the packet is moved into the decoder.
    out.unread = parsed->second;
    out.events = events::decode::decode(std::move(parsed->first));
    return out;
}

Result<ServerPacket> WorldReader::recv() { return recv_packet(*source_, &decrypter_); }

std::string hex_preview(std::span<const uint8_t> bytes, uint64_t max) {
    std::string out;
    const size_t n = size_t(std::min<uint64_t>(bytes.size(), max));
    out.reserve(n * 3 + 3);
    for (size_t i = 0; i < n; ++i) fmt::format_to(std::back_inserter(out), "{:02x} ", bytes[i]);
    // Two bytes 01 AB with max 1 give "01 …". The ellipsis then ends the text, so the loop below
    // strips only the space left when nothing was cut.
    if (bytes.size() > max) out += "\u2026";
    while (!out.empty() && (out.back() == ' ')) out.pop_back();
    return out;
}

}  // namespace quarnel_protocol::world::reader
