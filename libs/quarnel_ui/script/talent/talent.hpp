// The talent frame functions of the interface: tabs, talents with their place, rank and
// prerequisites, learning, the trainer's talent-wipe confirmation, unspent points, and the game
// tooltip's SetTalent.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::talent {

// Sets the 9 globals in their fixed order; the first failure stops it.
Step install(lua_State* L);

// Adds SetTalent to the game tooltip's method table at stack index `methods`.
Step install_tooltip_method(lua_State* L, int methods);

}  // namespace quarnel_ui::script::talent
