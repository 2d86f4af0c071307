// Font objects: named bundles of font settings (file, height, shadow, colour, outline and
// justification) that font strings and the text widgets take their look from. The model keeps them
// by name with ASCII letters lower-cased; scripts see each as a Lua object published under its name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/script/font_object/record.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/script/types.hpp"

struct lua_State;

namespace quarnel_ui::script::font {

// The key a font object is stored under: the name with ASCII letters A-Z lower-cased, every other
// byte as it is.
std::string font_key(std::string_view name);

// Pushes the Lua object of the font object named `name`: the one made before for that name, else a
// new table whose raw field 0 is the name, with the font object metatable, remembered for the name.
// Allocates, so it can raise a Lua error: call it where Lua errors are caught.
void wrapper(lua_State* L, std::string_view name);

// In protected mode: makes the wrapper of the name and publishes it as the Lua global of that name.
// The stack is left as it was either way.
Step publish_wrapper(lua_State* L, std::string_view name);

}  // namespace quarnel_ui::script::font
