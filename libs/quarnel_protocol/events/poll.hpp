// The outcome of reading one server frame: its events, or the text of a body its reader refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quarnel_protocol/events/events.hpp"

namespace quarnel_protocol::events {

struct Poll {
    enum class Kind : uint8_t { Decoded, Malformed };
    Kind kind = Kind::Decoded;
    std::vector<SessionEvent> events;  // Decoded (may be empty)
    uint64_t unread = 0;               // Decoded: body bytes the reader left
    std::string text;                  // Malformed: what the frame was and why it was refused
    uint16_t opcode = 0;
};

}  // namespace quarnel_protocol::events
