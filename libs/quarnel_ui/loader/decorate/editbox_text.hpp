// The text region an edit box owns, for a FontString written directly under an EditBox element:
// the loader lays the written font string out on the box's own text region and then has the box
// adopt it, which seats and justifies it as the box's text.
#pragma once

#include <optional>

#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::loader::decor {

// The edit box's own text region object (made when missing), or none when it has none.
[[nodiscard]] std::optional<LuaRef> editbox_own_text_region(lua_State* L, const LuaRef& editbox);
// Makes the font string the edit box's text region.
[[nodiscard]] script::Step adopt_editbox_text_region(lua_State* L, const LuaRef& editbox, const LuaRef& region);

}  // namespace quarnel_ui::loader::decor
