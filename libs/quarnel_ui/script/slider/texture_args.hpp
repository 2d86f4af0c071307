// The argument readings that the slider's thumb, the status bar's bar and the colour picker's
// texture slots share: numbers narrowed to 32-bit floats, a draw layer named by a second argument,
// and what a texture setter's arguments make the texture show.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_ui/script/ids.hpp"

struct lua_State;

namespace quarnel_ui::script::widget_args {

// A number, or a string Lua reads as one, narrowed to a 32-bit float; anything else raises the
// binding's conversion error "bad argument #<index> (number expected, got <type>)".
float number_argument(lua_State* L, int index);
// A number narrowed to a 32-bit float; any other value (a numeric string too) is 0.
float number_or_zero(lua_State* L, int index);
// A string argument read as a draw layer name (blanks trimmed, any case); an unknown name, text
// that is not UTF-8 or a value of another type is no layer.
std::optional<uint8_t> layer_argument(lua_State* L, int index);
// "SetOrientation": true for "VERTICAL", false for "HORIZONTAL" in any ASCII case, untrimmed; any
// other string (a number counts as its text) raises "SetOrientation: unknown orientation '<word>'",
// any other value the conversion error.
bool orientation_argument(lua_State* L, int index);

// Fills the texture region `region` from the setter arguments starting at `first` (a1 … a4): a
// number makes a solid colour (a1, a2, a3 numbers or 0; alpha a4 when a number, 1 when nil or
// absent, else 0) and clears the file; a string becomes the file (text that is not UTF-8 raises
// the conversion error) and clears the solid colour; anything else changes nothing.
// Borrows the model: call it while not holding it.
void apply_texture_content(lua_State* L, ids::ScriptId region, int first);

}  // namespace quarnel_ui::script::widget_args
