// The flag the control loop raises in the frame the player starts to move or turn, so that an open
// loot window can close.
#pragma once

namespace quarnel_app::ui_loot {

struct LootMoveStart {
    bool raised = false;
};

}  // namespace quarnel_app::ui_loot
