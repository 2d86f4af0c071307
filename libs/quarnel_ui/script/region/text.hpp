// The font string's own methods: its text, text height, justification and non-space wrap, and
// its natural width. The font block adds the font methods after them.
#pragma once

#include <cstdint>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::region::text {

// `install` (the font string methods, then the font block) is declared with the region modules.

// The justification bits of the font string at stack index `self` (LEFT 1, CENTER 2, RIGHT 4,
// TOP 8, MIDDLE 16, BOTTOM 32); centre and middle when the region has no data. Raises the
// wrapper's errors.
uint32_t justify_of(lua_State* L, int self);

// The body of GetStringWidth: brings the measurement up to date where a measurer is installed,
// then answers the natural (single-line) width of the current text, or 0 when the stored
// measurement is not the current text's. Raises the wrapper's errors.
float natural_w(lua_State* L, int self);

}  // namespace quarnel_ui::script::region::text
