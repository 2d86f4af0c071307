// Installs the death functions as globals of the interface's Lua state.
#pragma once

#include "quarnel_ui/script/death/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::death {

// Sets the thirteen death globals, the six request functions first; the first failure ends it.
Step install(lua_State* L);

// Sets `name` to a function that queues `action` each time it is called.
Step install_action(lua_State* L, const char* name, DeathAction action);

}  // namespace quarnel_ui::script::death
