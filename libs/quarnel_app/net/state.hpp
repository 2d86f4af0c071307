// What the session handlers keep for the rest of the game: the session state and its last end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quarnel_app::net {

struct NetStatus {
    uint8_t state = 0;  // 0 no world session, 1 in the world
    std::optional<std::string> last_end;
};

// A world login completed (written by the session's Connected handler).
struct EnteredWorldMessage {
    uint64_t guid = 0;
};

}  // namespace quarnel_app::net
