// The macro window's Lua functions and the text rules of macro names and bodies.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::macros {

inline constexpr size_t kNameCharacters = 16;
inline constexpr size_t kBodyCharacters = 255;

// Sets GetNumMacros, GetMacroInfo, GetMacroIndexByName, GetNumMacroIcons, GetMacroIconInfo,
// CreateMacro, EditMacro, DeleteMacro and PickupMacro in that order; the first failure is returned.
Step install(lua_State* L);

// The first `count` characters (code points) of UTF-8 text.
std::string_view first_characters(std::string_view text, size_t count);
// A name as stored: invalid UTF-8 replaced, Unicode white space trimmed at both ends, then cut to 16
// characters (empty when nothing is left).
std::string macro_name(std::string_view raw);
// A body as stored: invalid UTF-8 replaced, cut to 255 characters; never trimmed.
std::string macro_body(std::string_view raw);

}  // namespace quarnel_ui::script::macros
