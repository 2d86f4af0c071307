// The player's away (AFK) flag as this client last mirrored it from the server; the away rules
// (away.hpp) keep it, the name plates read it.
#pragma once

#include <cstdint>

namespace quarnel_app::ui_chat::away {

// Zero when the player is not marked away.
struct AfkMirror {
    uint32_t away = 0;

    [[nodiscard]] bool is_away() const { return away != 0; }
};

}  // namespace quarnel_app::ui_chat::away
