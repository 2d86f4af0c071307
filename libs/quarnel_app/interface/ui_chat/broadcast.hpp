// The world's broadcasts waiting to become chat lines: a zone under attack, a defence message, a
// server message and the restricted-chat notice.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace quarnel_app::ui_chat::broadcast {

struct ZoneUnderAttack {
    uint32_t area_id = 0;
    bool operator==(const ZoneUnderAttack&) const = default;
};
struct Defense {
    uint32_t zone_id = 0;
    std::string text;
    bool operator==(const Defense&) const = default;
};
struct Server {
    uint32_t message_type = 0;
    std::string text;
    bool operator==(const Server&) const = default;
};
struct ChatRestricted {
    bool operator==(const ChatRestricted&) const = default;
};
using Broadcast = std::variant<ZoneUnderAttack, Defense, Server, ChatRestricted>;

}  // namespace quarnel_app::ui_chat::broadcast
