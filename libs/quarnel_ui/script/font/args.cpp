/*
 * Reads Lua arguments for the font methods, from strict checks that raise to lenient readers that
 * fall back to a default.
 */
#include "quarnel_ui/script/font/args.hpp"

#include <cmath>
#include <string>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::font::args {

namespace font_args_detail {

std::string_view got_name(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TNONE ? std::string_view("no value") : std::string_view(luaL_typename(L, index));
}

}  // namespace font_args_detail

void require_table(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE) object::raise(L, object::table_expected(L, index));
}

float number(lua_State* L, int index) {
    // lua_isnumber also accepts numeric strings, so "12.5" gives 12.5.
    if (!lua_isnumber(L, index)) {
        object::raise(L, fmt::format("bad argument #{} (number expected, got {})", index,
                                     font_args_detail::got_name(L, index)));
    }
    return float(lua_tonumber(L, index));
}

std::optional<float> optional_number(lua_State* L, int index) {
    // Only nil and absence count as none; a table still raises in number.
    if (lua_isnoneornil(L, index)) return std::nullopt;
    return number(L, index);
}

float colour_component(lua_State* L, int index) {
    // Tests the actual type, so the string "0.5" gives 0 here although number would give 0.5.
    // Values are not clamped to 0 to 1.
    return lua_type(L, index) == LUA_TNUMBER ? float(lua_tonumber(L, index)) : 0.0f;
}

std::optional<std::string> optional_text(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return std::nullopt;
    return object::text_argument(L, index);
}

// Strings, tables and nil would give "other", but resolve handles those before it asks.
std::string_view value_kind(lua_State* L, int index) {
    switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: return "boolean";
    case LUA_TLIGHTUSERDATA: return "lightuserdata";
    case LUA_TNUMBER: {
        const double x = lua_tonumber(L, index);
        // 3.0 is "integer" and 3.5 "number". Infinity equals its own floor, so the finite test
        // keeps it a "number".
        return std::isfinite(x) && std::floor(x) == x ? "integer" : "number";
    }
    case LUA_TFUNCTION: return "function";
    case LUA_TTHREAD: return "thread";
    case LUA_TUSERDATA: return "userdata";
    default: return "other";
    }
}

}  // namespace quarnel_ui::script::font::args
