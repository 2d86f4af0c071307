// The bag cursor verbs: putting the held item into a bag slot's bag or the backpack, picking a bag
// up from its slot, and the fit rule of inventory slots.
#pragma once

#include <cstdint>

#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::cursor::bag_verbs {

// Sets PutItemInBag, PutItemInBackpack and PickupBagFromSlot.
Step install(lua_State* L);

// Whether the item may go into the inventory slot: its fit list holds the slot (for the bank bag
// slots 64-69: holds 20, it is a bag); never for slots above 255.
bool fits_slot(const CursorItem& item, uint32_t slot);

bool put_item_in_bag(model::Model& model, uint32_t slot);
bool put_item_in_backpack(model::Model& model);
void pickup_bag_from_slot(model::Model& model, uint32_t slot);

}  // namespace quarnel_ui::script::cursor::bag_verbs
