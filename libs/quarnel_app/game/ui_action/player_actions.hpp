// The player's action bar as the server sent it (with the player's later edits) and the spells the
// player knows. The spell book's handlers, the interface's bar edits and the rank normalisation write
// it and set `changed`; the action bar feed clears `changed` once it has rebuilt the slot views.
#pragma once

#include <cstdint>
#include <set>
#include <unordered_map>

#include "quarnel_protocol/messages/spells.hpp"

namespace quarnel_app::ui_action {

// One button: the action id (the low 24 bits of the packed value), the 0-based button index and the
// action type (the packed value's top byte: 0 spell, 64 macro, 128 item).
using ActionButton = quarnel_protocol::messages::spells::ActionButton;

inline constexpr uint8_t kActionSpell = 0;
inline constexpr uint8_t kActionMacro = 64;
inline constexpr uint8_t kActionItem = 128;

// The value the server stores for a button: the action id with the action type in the top byte.
[[nodiscard]] constexpr uint32_t packed_action(const ActionButton& button) {
    return (button.action & 0x00FFFFFFu) | (uint32_t(button.type) << 24);
}

struct PlayerActions {
    std::unordered_map<uint8_t, ActionButton> buttons;  // by button index
    std::set<uint32_t> known_spells;                    // ascending ids
    bool changed = false;
};

}  // namespace quarnel_app::ui_action
