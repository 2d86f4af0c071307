// What the session handlers keep for the rest of the game: the session state and its last end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "quarnel_app/net/messages.hpp"

namespace quarnel_app::net {

struct NetStatus {
    uint8_t state = 0;  // 0 no world session, 1 in the world
    std::optional<std::string> last_end;
};

// Packets the client could not read, by opcode.
struct DropTally {
    uint64_t unparsed = 0;  // no parser for the opcode
    uint64_t failed = 0;    // the parser refused the body
};
struct DroppedOpcodes {
    std::unordered_map<uint16_t, DropTally> by_opcode;
};

}  // namespace quarnel_app::net
