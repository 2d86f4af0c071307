// The font string's own methods: its text, text height, justification and non-space wrap, and
// its natural width. The font block adds the font methods after them.
#pragma once

#include <cstdint>
#include <string_view>

#include "quarnel_ui/script/font_block.hpp"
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

// `font_block::install` onto the table at stack index `table`. The block's installer stores from
// inside its own protected call, where only pseudo-indices still name the caller's values, so the
// table is handed over in the globals slot for that call and the globals are put back after it.
Step install_font_block_at(lua_State* L, int table, font_block::TextRegionResolver resolver, std::string_view kind);

}  // namespace quarnel_ui::script::region::text
