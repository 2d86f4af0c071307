// The method table of the scrolling message frame.
#pragma once

#include <cstdint>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::messageframe::scrolling {

// Builds `__quarnel_scrollingmessageframe_methods`: the justification methods, the twenty
// history, scrolling and fading methods, then the font block.
Step install(lua_State* L);

// Whether the value at `index` counts as a colour component: a number, or a string that, with
// surrounding white space removed, reads whole as a decimal floating-point number (inf, infinity
// and nan in any case included). A string that is not UTF-8 does not.
bool is_number(lua_State* L, int index);

// The line id a value gives: a whole number 0..4294967295 as it is, a positive finite float
// capped at 4294967295 and truncated; 0 for everything else (0 means no id).
uint32_t line_id_of(lua_State* L, int index);

}  // namespace quarnel_ui::script::messageframe::scrolling
