// The group-loot roll frames' Lua functions: the item a roll is about, its link, the time left, and
// the player's choice (0 pass, 1 need, 2 greed) with its confirmation for items that bind when
// picked up. They answer from the roll list the game side stores and queue the choices for it.
#pragma once

#include <cstdint>

#include "quarnel_ui/script/loot/state.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::loot_roll {

// Sets GetLootRollItemInfo, GetLootRollItemLink, GetLootRollTimeLeft, RollOnLoot and
// ConfirmLootRoll, in that order.
Step install(lua_State* L);

// The first open roll, in list order, with that id; null when none has it.
const loot::LootRollEntry* find(const model::Model& model, uint32_t roll_id);

}  // namespace quarnel_ui::script::loot_roll
