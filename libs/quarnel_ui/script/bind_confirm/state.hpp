// The answers of the bind confirmation dialogs, as the game side takes them.
#pragma once

#include <cstdint>

namespace quarnel_ui::script::bind_confirm {

// An answer to an equip the game side held back: the pending equip's index as its confirmation
// event gave it, and whether the player accepted.
struct PendingEquipAnswer {
    uint32_t index = 0;
    bool accept = false;
    bool operator==(const PendingEquipAnswer&) const = default;
};

}  // namespace quarnel_ui::script::bind_confirm
