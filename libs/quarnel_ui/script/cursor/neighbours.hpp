// Stand-ins: the least of the bag, inventory, vendor, purse and pet-bar state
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

namespace quarnel_ui::script::cursor {

// The bag snapshots belong to the container module.
using container::ContainerSlot;
using container::ContainerState;

// The player's inventory slots belong to the character sheet (Model::char_stats).
using char_stats::InvSlotView;

// The action bars belong to the action module.
using action::ActionSlot;

// Stand-in: one pet-bar slot.
struct StoredPetAction {
    uint32_t packed = 0;
    std::optional<std::string> icon;  // for reactions and commands the name of a Lua global
    bool passive = false;             // not shown to scripts; the picked-up action's flag
    std::optional<std::string> name{};  // the slot's name, or a global-string command token
    bool name_is_token = false;       // the name is a command token (GetPetActionInfo's isToken)
    std::optional<uint32_t> spell_id{};  // the slot's spell, when it carries one
    bool operator==(const StoredPetAction&) const = default;
};

// Stand-in: the pet bar and its three flags.
struct PetBar {
    std::vector<StoredPetAction> slots;  // the first is slot 1
    bool has_action_bar = false;
    bool actions_usable = false;
    bool can_pick_up = false;  // the pet exists and may have its bar changed
};

// The open vendor belongs to the vendor module.
using merchant::MerchantState;

// Stand-in: everything above, with the request lists of those modules that the verbs fill.
struct Neighbours {
    bool repair_cursor = false;
    std::optional<MerchantState> merchant;
    uint64_t player_money = 0;
    bool full_control = true;  // the player controls the character until the game side says otherwise
    PetBar pet_bar;
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> pet_sets;  // batches of (position, packed)
    std::vector<std::tuple<int64_t, uint32_t, uint32_t>> merchant_slot_buys;  // (bag, slot, item id)
};

}  // namespace quarnel_ui::script::cursor
