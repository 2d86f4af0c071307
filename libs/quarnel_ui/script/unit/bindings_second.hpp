// Installs the second family of unit functions (relations between units, the player's experience,
// rest and play time, combo points, and the targeting and assisting verbs) as globals of the
// interface's Lua state.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::unit::bindings {

// Registers the family's functions as globals, in the family's fixed order. Runs inside the unit
// installer, right after the first family.
Step install_second(lua_State* L);

}  // namespace quarnel_ui::script::unit::bindings
