// Installs the death functions as globals of the interface's Lua state.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::death {

Step install(lua_State* L);

}  // namespace quarnel_ui::script::death
