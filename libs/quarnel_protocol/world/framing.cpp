/*
 * Puts opcodes and bodies onto a byte stream as frames, and turns incoming frames back into parsed
 * packets. Receiving has two stages: read_frame takes one whole frame off the stream, parse_frame
 * interprets its body, and recv_packet chains them. Both directions take an optional cipher half;
 * null leaves the headers plain, which the session's handshake uses before it has keys.
 */
#include "quarnel_protocol/world/framing.hpp"

#include <array>

#include <fmt/format.h>

#include "quarnel_protocol/messages/parse.hpp"

namespace quarnel_protocol::world {

Result<void> send_packet(transport::ByteWriter& sink, EncrypterHalf* encrypter, uint16_t opcode,
                         std::span<const uint8_t> body) {
    if (body.size() > kMaxClientBody)
        return std::unexpected(Error(fmt::format("sending opcode {:#x}: a body of {} bytes does not fit in one frame "
                                                 "(at most {})",
                                                 opcode, body.size(), kMaxClientBody)));
    // The size counts the 4 opcode bytes but not itself: an 8-byte body gives 12, sent as 00 0C.
    // Opcode 0x1ED then follows as ED 01 00 00.
    const auto size = uint16_t(body.size() + 4);
    std::array<uint8_t, 6> header{uint8_t(size >> 8), uint8_t(size), uint8_t(opcode), uint8_t(opcode >> 8), 0, 0};
    if (encrypter) encrypter->encrypt(header);
    std::vector<uint8_t> buffer;
    buffer.reserve(body.size() + 6);
    buffer.insert(buffer.end(), header.begin(), header.end());
    buffer.insert(buffer.end(), body.begin(), body.end());
    auto w = sink.write_all(buffer);
    if (!w) return std::unexpected(Error(w.error()).with_context(fmt::format("sending opcode {:#x}", opcode)));
    return {};
}

std::expected<Frame, FrameError> read_frame(transport::ByteReader& source, DecrypterHalf* decrypter) {
    std::array<uint8_t, 4> header{};
    if (auto r = source.read_exact(header); !r) return std::unexpected(FrameError{r.error(), true, 0, 0});
    if (decrypter) decrypter->decrypt(header);
    const uint16_t size = uint16_t(header[0] << 8 | header[1]);
    Frame f;
    f.opcode = uint16_t(header[2] | header[3] << 8);
    // The size includes the 2 opcode bytes, so a size of 5 leaves a 3-byte body. Sizes 0 and 1
    // count as an empty body; a plain subtraction would wrap to a huge length.
    const size_t length = size >= 2 ? size_t(size) - 2 : 0;
    if (length > 0) {
        f.body.resize(length);
        if (auto r = source.read_exact(f.body); !r) return std::unexpected(FrameError{r.error(), false, f.opcode, length});
    }
    return f;
}

Error frame_read_error(const FrameError& e) {
    if (e.header_failed) return Error(e.error).with_context("reading world header");
    return Error(e.error).with_context(fmt::format("reading world body (opcode {:#x}, {} bytes)", e.opcode, e.body_length));
}

// The body is off the stream before it is parsed, so after a parse error the next call starts at
// the next header.
Result<ServerPacket> recv_packet(transport::ByteReader& source, DecrypterHalf* decrypter) {
    auto f = read_frame(source, decrypter);
    if (!f) return std::unexpected(frame_read_error(f.error()));
    return parse_frame(*f);
}

Result<ServerPacket> parse_frame(const Frame& frame) {
    auto p = messages::parse::parse_server(frame.opcode, frame.body);
    if (!p) return std::unexpected(Error(p.error().text).with_context(fmt::format("parsing opcode {:#x}", frame.opcode)));
    return std::move(*p);
}

}  // namespace quarnel_protocol::world
