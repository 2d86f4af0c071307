// The text region an edit box owns, for a FontString written directly under an EditBox element.
// The edit box widget's text handling is not part of this library yet: until it is, an edit box
// has no own text region (the loader makes a plain font string) and refuses to adopt one, which
// the loader reports like any failing widget call.
#pragma once

#include <optional>

#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::loader::decor {

// The edit box's own text region object, or none (always none for now).
[[nodiscard]] std::optional<LuaRef> editbox_own_text_region(lua_State* L, const LuaRef& editbox);
// Makes the font string the edit box's text region.
[[nodiscard]] script::Step adopt_editbox_text_region(lua_State* L, const LuaRef& editbox, const LuaRef& region);

}  // namespace quarnel_ui::loader::decor
