// The character sheet's and the key ring's verbs on inventory slots: the key ring button to slot
// conversion, the sell cursor over an equipped item, the inventory portrait and the recomputation
// of the equipment damage alerts.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::inventory_verbs {

// Sets KeyRingButtonIDToInvSlotID, ShowInventorySellCursor, SetInventoryPortaitTexture and
// UpdateInventoryAlertStatus, in that order.
Step install(lua_State* L);

// An inventory slot argument: a number or numeric string, cut toward zero (saturating, NaN 0), whose
// low 32 bits name a worn or bag slot (0-23), a bank or bank bag slot (40-69) or a key ring slot
// (82-113); anything else fails with `message`.
std::expected<uint32_t, LuaError> inventory_slot_arg(lua_State* L, int index, std::string_view message);

}  // namespace quarnel_ui::script::inventory_verbs
