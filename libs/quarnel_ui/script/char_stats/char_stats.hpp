// The char_stats functions of the interface.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::char_stats {

// Sets the module's Lua globals in their order; the first failure ends it.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::char_stats
