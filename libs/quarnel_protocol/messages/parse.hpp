// The dispatch of server messages by opcode: every opcode gives a parsed message or an error;
// opcodes without a reader give `Unparsed`, which is no error.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "quarnel_protocol/messages/packet.hpp"

namespace quarnel_protocol::messages::parse {

using packet::ServerPacket;

// The most bytes the compressed messages of one frame may inflate to, nested records included: a
// hostile frame of 64 KiB must not expand to gigabytes.
inline constexpr size_t kMaxInflatedPerFrame = size_t(4) << 20;

ParseResult<ServerPacket> parse_server(uint16_t opcode, std::span<const uint8_t> body);
// The parsed message and the count of body bytes its reader left (inflated ones included).
ParseResult<std::pair<ServerPacket, uint64_t>> parse_server_with_tail(uint16_t opcode, std::span<const uint8_t> body);
// The switch. On success the cursor is left after the last byte read; `inner_unread` is written only
// by the compressed update-object case.
ParseResult<ServerPacket> parse_server_body(uint16_t opcode, wire::ReadCursor& c, uint64_t& inner_unread);

bool is_movement_relay(uint16_t opcode);
ParseResult<std::vector<ServerPacket>> read_compressed_moves(wire::ReadCursor& c);
std::vector<uint8_t> read_addon_info(wire::ReadCursor& c);

// Inflates one zlib stream from the front of `input` into at most `limit` bytes. Returns the output
// and the count of input bytes the stream took; more output than `limit` fails.
ParseResult<std::pair<std::vector<uint8_t>, size_t>> inflate_stream(std::span<const uint8_t> input, size_t limit,
                                                                   size_t reserve);

}  // namespace quarnel_protocol::messages::parse
