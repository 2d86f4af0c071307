// How the font methods read their arguments. Every reader either returns the value or raises the
// binding's conversion error for that argument ("bad argument #n (... expected, got ...)").
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct lua_State;

namespace quarnel_ui::script::font::args {

// The receiver: a table, else the conversion error.
void require_table(lua_State* L, int index);
// A number or a string convertible to one, as a 32-bit float.
float number(lua_State* L, int index);
// The same, with nil or an absent argument giving none.
std::optional<float> optional_number(lua_State* L, int index);
// A colour component: a number as it is, anything else 0.
float colour_component(lua_State* L, int index);
// A text: a string or a number as its text; nil or absent give none; anything else raises.
std::optional<std::string> optional_text(lua_State* L, int index);
// The type word a font argument error names: "boolean", "lightuserdata", "integer" (an integral
// number), "number", "function", "thread", "userdata", or "other".
std::string_view value_kind(lua_State* L, int index);

}  // namespace quarnel_ui::script::font::args
