// What the cursor verbs read of their neighbours: the bag, inventory, action-bar, pet-bar and vendor
// records, each owned by its module and named here under the cursor's namespace (a source that
// reads one includes its module's header), and the small state the cursor keeps beside them
// (Model::cursor_world): the repair cursor, the open vendor, the purse, the player's control and the
// vendor-slot buys the verbs queue.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "quarnel_ui/script/char_stats/fwd.hpp"
#include "quarnel_ui/script/merchant/state.hpp"

namespace quarnel_ui::script::action {
struct ActionSlot;  // action/state.hpp
}  // namespace quarnel_ui::script::action
namespace quarnel_ui::script::container {
struct ContainerSlot;  // container/state.hpp
struct ContainerState;
}  // namespace quarnel_ui::script::container
namespace quarnel_ui::script::pet {
struct StoredPetAction;  // pet/state.hpp
}  // namespace quarnel_ui::script::pet

namespace quarnel_ui::script::cursor {

// The bag snapshots belong to the container module.
using container::ContainerSlot;
using container::ContainerState;

// The player's inventory slots belong to the character sheet (Model::char_stats).
using char_stats::InvSlotView;

// The action bars belong to the action module.
using action::ActionSlot;

// The pet bar belongs to the pet module (Model::pet_bar, Model::pet_sets).
using script::pet::StoredPetAction;

// The open vendor belongs to the vendor module.
using merchant::MerchantState;

// The vendor, purse and control state the game side feeds (set_repair_cursor, set_merchant,
// set_money, set_player_control), with the vendor-slot buys the verbs fill.
struct Neighbours {
    bool repair_cursor = false;
    std::optional<MerchantState> merchant;
    uint64_t player_money = 0;
    bool full_control = true;  // the player controls the character until the game side says otherwise
    std::vector<std::tuple<int64_t, uint32_t, uint32_t>> merchant_slot_buys;  // (bag, slot, item id)
};

}  // namespace quarnel_ui::script::cursor
