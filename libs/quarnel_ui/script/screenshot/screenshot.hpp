// The screenshot request of the interface: Screenshot() only counts; the game side's capture
// takes the count and captures the screen.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::screenshot {

// Sets the global Screenshot.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::screenshot
