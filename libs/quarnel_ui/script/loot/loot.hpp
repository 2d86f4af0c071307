// The loot window's Lua functions: the slots with their items or money, their links, the fishing
// flag, the looted unit's portrait, taking an item, closing, the master looter's candidates and
// hand-out, and the LootButton method SetSlot. They answer from the loot snapshot the game side
// stores and queue their requests in the model for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::loot {

// Sets the loot globals in the window's order, with SetSlot in the LootButton method table
// "__quarnel_lootbutton_methods" between the readers and the requests.
Step install(lua_State* L);

// GetLootSlotInfo's five answers.
struct SlotInfo {
    std::optional<std::string> texture;
    std::string name;
    uint32_t quantity = 0;
    int64_t quality = 0;  // -1: an emptied slot, or an item whose template has not arrived
    uint32_t item_id = 0;
    bool operator==(const SlotInfo&) const = default;
};

// The answers for slot `index` (from 1): a row's values; an emptied slot's quality -1; a slot that
// does not exist (or no loot window) all zero.
SlotInfo slot_info(const model::Model& model, uint64_t index);

}  // namespace quarnel_ui::script::loot
