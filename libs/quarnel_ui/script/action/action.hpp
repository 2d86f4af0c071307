// The action-bar functions of the interface: what a slot holds and its state, its cooldown, and
// the use of an action.
#pragma once

#include "quarnel_ui/script/action/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::action {

// HasAction, GetActionAutocast, GetActionTexture, GetActionText, UseAction, GetActionCount,
// GetBonusBarOffset, ChangeActionBarPage, IsUsableAction, IsActionInRange, ActionHasRange,
// IsCurrentAction, IsAutoRepeatAction, IsAttackAction, IsConsumableAction, IsEquippedAction,
// GetActionCooldown.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::action
