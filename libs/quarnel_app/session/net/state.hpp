// What the session handlers keep for the rest of the game: the session state and its last end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "quarnel_app/session/net/messages.hpp"

namespace quarnel_app::net {

struct NetStatus {
    uint8_t state = 0;  // 0 no world session, 1 in the world
    std::optional<std::string> last_end;
};

// An announced far teleport: the destination map and the transport ridden, if any.
struct PendingTransfer {
    struct Transfer {
        uint32_t map = 0;
        std::optional<uint32_t> transport;
    };
    std::optional<Transfer> transfer;
};

// The addon names the server's addon reply asks to hide.
struct AddonInfoReply {
    std::optional<std::vector<std::string>> hidden;
};

struct HomeBind {
    std::optional<uint32_t> area;
};

// Allowed item subclasses by item class.
struct Proficiencies {
    std::unordered_map<uint32_t, uint32_t> by_class;
};

// The server's answer to the played-time query: total and this-level seconds.
struct PlayedTimeAnswer {
    struct Answer {
        uint32_t total = 0, level = 0;
    };
    std::optional<Answer> answer;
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
