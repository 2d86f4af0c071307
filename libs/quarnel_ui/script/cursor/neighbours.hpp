// Stand-ins: the least of the bag, inventory, vendor and purse state
// that the cursor verbs read and write, until the item, character-sheet and spell modules keep
// that state themselves. The names are the ones those modules will use; when they arrive, the
// fields move there and the verbs read them in their new place.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "quarnel_ui/script/action/state.hpp"
#include "quarnel_ui/script/char_stats/records.hpp"
#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/merchant/state.hpp"
#include "quarnel_ui/script/pet/state.hpp"

namespace quarnel_ui::script::cursor {

// The bag snapshots belong to the container module.
using container::ContainerSlot;
using container::ContainerState;

// The player's inventory slots belong to the character sheet (Model::char_stats).
using char_stats::InvSlotView;

// The action bars belong to the action module.
using action::ActionSlot;

// The pet bar belongs to the pet module (Model::pet_bar, Model::pet_sets).
using pet::StoredPetAction;

// The open vendor belongs to the vendor module.
using merchant::MerchantState;

// Stand-in: everything above, with the request lists of those modules that the verbs fill.
struct Neighbours {
    bool repair_cursor = false;
    std::optional<MerchantState> merchant;
    uint64_t player_money = 0;
    bool full_control = true;  // the player controls the character until the game side says otherwise
    std::vector<std::tuple<int64_t, uint32_t, uint32_t>> merchant_slot_buys;  // (bag, slot, item id)
};

}  // namespace quarnel_ui::script::cursor
