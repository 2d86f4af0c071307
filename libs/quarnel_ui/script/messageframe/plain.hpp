// The method table of the plain message frame.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::messageframe::plain {

// Builds `__quarnel_plain_messageframe_methods`: the justification methods, the ten line and
// fading methods, then the font block.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::messageframe::plain
