// Installs the party, raid and ready-check functions as globals of the interface's Lua state.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::party {

Step install(lua_State* L);

}  // namespace quarnel_ui::script::party
