// The paper-doll cursor verbs: pick up from and put onto the player's equipment and bag slots,
// automatic equipping, using and locking of inventory slots.
#pragma once

#include <cstdint>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::cursor::doll {

// Sets PickupInventoryItem, EquipCursorItem, CursorCanGoInSlot, AutoEquipCursorItem,
// UseInventoryItem and IsInventoryItemLocked.
Step install(lua_State* L);

bool pickup_inventory_item(model::Model& model, uint32_t slot);
inline bool equip_cursor_item(model::Model& model, uint32_t slot) { return pickup_inventory_item(model, slot); }
bool cursor_can_go_in_slot(const model::Model& model, uint32_t slot);
bool auto_equip_cursor_item(model::Model& model);
void use_inventory_item(model::Model& model, uint32_t slot);
bool is_inventory_item_locked(const model::Model& model, uint32_t slot);

}  // namespace quarnel_ui::script::cursor::doll
