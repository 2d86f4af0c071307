// Opcode names for logs, traces and error texts (SMSG_ server, CMSG_ client, MSG_ both ways).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quarnel_protocol::messages::opcode_names {

// The opcode's name; absent for a number the protocol does not name. Callers print "?" then.
std::optional<std::string_view> opcode_name(uint16_t opcode);

// Number of named opcodes (825).
size_t opcode_count();

}  // namespace quarnel_protocol::messages::opcode_names
