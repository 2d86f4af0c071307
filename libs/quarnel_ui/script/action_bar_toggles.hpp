// The toggles of the four extra action bars: as the game side last stored them, and the changes
// scripts send.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::action_bar_toggles {

// GetActionBarToggles, SetActionBarToggles.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::action_bar_toggles
