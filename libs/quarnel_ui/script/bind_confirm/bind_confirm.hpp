// The bind confirmation dialogs' answers: accepting or cancelling an equip the game side held back,
// and confirming a use that binds the item.
#pragma once

#include "quarnel_ui/script/bind_confirm/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::bind_confirm {

// Sets EquipPendingItem, CancelPendingEquip and ConfirmBindOnUse, in that order.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::bind_confirm
