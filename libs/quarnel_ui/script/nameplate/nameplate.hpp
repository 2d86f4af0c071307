// Installs the name-plate verbs as globals of the interface's Lua state.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::nameplate {

Step install_verbs(lua_State* L);

}  // namespace quarnel_ui::script::nameplate
