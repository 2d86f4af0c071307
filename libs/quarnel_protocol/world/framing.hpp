// Frames of the world protocol: a client frame is a 6-byte header (size u16 big-endian counting the
// 4 opcode bytes and the body, opcode u32 little-endian) and the body; a server frame a 4-byte header
// (size u16 big-endian counting the 2 opcode bytes and the body, opcode u16 little-endian). Once the
// session is authenticated the headers, never the bodies, pass through the header cipher.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "quarnel_protocol/error.hpp"
#include "quarnel_protocol/messages/packet.hpp"
#include "quarnel_protocol/transport/stream.hpp"
#include "quarnel_srp/vanilla_header.hpp"

namespace quarnel_protocol::world {

using messages::packet::ServerPacket;
using quarnel_srp::vanilla_header::DecrypterHalf;
using quarnel_srp::vanilla_header::EncrypterHalf;

// The largest body a client header can describe (size 0xFFFF).
inline constexpr size_t kMaxClientBody = 0xFFFF - 4;

// Writes one frame in one buffer. A body too large for the size field is refused before anything is
// written or enciphered.
Result<void> send_packet(transport::ByteWriter& sink, EncrypterHalf* encrypter, uint16_t opcode,
                         std::span<const uint8_t> body);

struct Frame {
    uint16_t opcode = 0;
    std::vector<uint8_t> body;
};

// Reads one server frame without parsing it. A failed read gives the I/O error as it stands (a peer
// that closed the connection is the end-of-data error) and says which part (`header_failed`) broke.
struct FrameError {
    IoError error;
    bool header_failed = true;
    uint16_t opcode = 0;
    size_t body_length = 0;
};
std::expected<Frame, FrameError> read_frame(transport::ByteReader& source, DecrypterHalf* decrypter);
// A failed read in words: "reading world header: {}" or "reading world body (opcode {:#x}, {} bytes): {}".
Error frame_read_error(const FrameError& e);

// Parses a frame read by read_frame; a refused body is "parsing opcode {:#x}: {}".
Result<ServerPacket> parse_frame(const Frame& frame);

// Reads and parses one server frame.
Result<ServerPacket> recv_packet(transport::ByteReader& source, DecrypterHalf* decrypter);

}  // namespace quarnel_protocol::world
