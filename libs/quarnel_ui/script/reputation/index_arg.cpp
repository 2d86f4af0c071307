// The panels' row-number argument.
#include "quarnel_ui/script/reputation/index_arg.hpp"

#include <cmath>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::reputation {

uint64_t row_index_arg(lua_State* L, int index, uint64_t max) {
    const int type = lua_type(L, index);
    if (type != LUA_TNUMBER && !(type == LUA_TSTRING && lua_isnumber(L, index))) {
        object::raise(L, fmt::format("bad argument #{} (number expected, got {})", index, luaL_typename(L, index)));
    }
    const double truncated = std::trunc(double(lua_tonumber(L, index)));
    // 2^64 is the first double past the unsigned range: a larger row number names no row either.
    const double top = std::ldexp(1.0, 64);
    const bool in_range = !std::isnan(truncated) && truncated >= 0.0 &&
                          (truncated >= top ? max == UINT64_MAX : uint64_t(truncated) <= max);
    if (!in_range) object::raise(L, fmt::format("bad argument #{} (non-negative integer expected, got number)", index));
    return truncated >= top ? UINT64_MAX : uint64_t(truncated);
}

}  // namespace quarnel_ui::script::reputation
