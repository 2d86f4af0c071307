// Installs the first 27 unit functions (existence, names, health, levels, reactions, death,
// player control and group membership) as globals of the interface's Lua state.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::unit::bindings {

// Registers the first 27 names in the family's order; the first failure ends it.
Step install_first(lua_State* L);

}  // namespace quarnel_ui::script::unit::bindings
