// The two operations of the button and SimpleHTML widgets that the loader's kind elements call
// directly rather than through a script method. Each checks its receiver first; a failing one is
// reported by the loader like any other failing call.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::loader::kinds {

// Sets the horizontal justification (0 left, 1 centre, 2 right) of one of a button's label fonts
// (0 normal, 1 highlight, 2 disabled): a thin call into the button module's label operation.
script::Step set_label_font_justify_h(lua_State* L, const LuaRef& button, uint8_t label_font, uint8_t justify_h);

// Gives one text style of a SimpleHTML frame (0 P, 1 H1, 2 H2, 3 H3) a font file, an optional
// height and an optional outline word, each marked as the style's own; an empty file sets no file.
script::Step apply_element_font_parts(lua_State* L, const LuaRef& frame, uint8_t style, std::string_view font,
                                      std::optional<float> height, std::optional<std::string_view> outline);

}  // namespace quarnel_ui::loader::kinds
