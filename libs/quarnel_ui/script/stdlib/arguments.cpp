/*
 * Turns Lua stack slots into C++ values for the host functions. Each reader checks the slot's type
 * first, gives none for an absent value, and leaves through `raise` on a bad one, so callers
 * handle only good values.
 */
#include "quarnel_ui/script/stdlib/arguments.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"

namespace quarnel_ui::script::stdlib::arguments {

namespace {

[[noreturn]] void stdlib_conversion_error(lua_State* L, int index, std::string_view function, std::string_view wanted) {
    raise(L, fmt::format("bad argument #{} to `{}' ({} expected, got {})", index, function, wanted,
                         luaL_typename(L, index)));
}

}  // namespace

void raise(lua_State* L, std::string_view message) {
    lua_pushlstring(L, message.data(), message.size());
    lua_error(L);
    std::abort();  // lua_error does not return
}

std::optional<std::string> optional_text(lua_State* L, int index, std::string_view function) {
    const int type = lua_type(L, index);
    if (type == LUA_TNONE || type == LUA_TNIL) return std::nullopt;
    if (type != LUA_TSTRING && type != LUA_TNUMBER) stdlib_conversion_error(L, index, function, "string");
    std::size_t length = 0;
    // A number is converted in place, as Lua's own readers do.
    const char* text = lua_tolstring(L, index, &length);
    std::string_view bytes(text, length);
    if (!binding_abi::is_utf8(bytes)) raise(L, fmt::format("bad argument #{} to `{}' (invalid UTF-8 text)", index, function));
    // Copies the bytes, so the result does not depend on the Lua string staying on the stack.
    return std::string(bytes);
}

std::optional<std::int64_t> optional_integer(lua_State* L, int index, std::string_view function) {
    const int type = lua_type(L, index);
    if (type == LUA_TNONE || type == LUA_TNIL) return std::nullopt;
    // `lua_isnumber` also accepts strings that read as numbers: "12.9" passes and gives 12, while
    // "abc" raises the error.
    if (type != LUA_TNUMBER && !(type == LUA_TSTRING && lua_isnumber(L, index))) {
        stdlib_conversion_error(L, index, function, "number");
    }
    return binding_abi::saturating_i64(lua_tonumber(L, index));
}

std::uint64_t truncate_to_u64(double value) {
    // NaN must be caught here, since it fails every comparison and would reach the cast.
    if (std::isnan(value) || value <= 0.0) return 0;
    // The bound is 2^64, the first double too large for the type, where a cast is undefined. So
    // 2.9 gives 2 and 1e20 gives 18446744073709551615.
    if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

}  // namespace quarnel_ui::script::stdlib::arguments
