// The player's action-bar contents and known spells as the server states them; the action-bar and
// spellbook feeds push them to the interface again whenever `dirty` is set.
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "quarnel_protocol/messages/spells.hpp"

namespace quarnel_app::ui_action {

using ActionButton = quarnel_protocol::messages::spells::ActionButton;

struct PlayerActions {
    std::map<uint8_t, ActionButton> slots;
    std::set<uint32_t> known;  // spell ids
    bool dirty = false;
};

}  // namespace quarnel_app::ui_action
