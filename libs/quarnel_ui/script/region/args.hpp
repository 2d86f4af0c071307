// The argument readings the font-string and the paint methods of regions share.
#pragma once

#include <lua.hpp>

#include <string_view>

#include <fmt/format.h>

#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::region::args {

// The type name a conversion error gives: Lua's name of the value's type, "no value" past the top.
inline std::string_view region_arg_type_name(lua_State* L, int index) {
    return index > lua_gettop(L) ? std::string_view("no value") : std::string_view(lua_typename(L, lua_type(L, index)));
}

// A required number: a Lua number or a string Lua reads as one; anything else raises
// "bad argument #<index> (number expected, got <type>)".
inline double region_required_number(lua_State* L, int index) {
    if (index > lua_gettop(L) || !lua_isnumber(L, index)) {
        object::raise(L, fmt::format("bad argument #{} (number expected, got {})", index,
                                     region_arg_type_name(L, index)));
    }
    return lua_tonumber(L, index);
}

}  // namespace quarnel_ui::script::region::args
