/*
 * Turns Lua arguments into exact integers and text for the cursor bindings. The integer readers
 * share one helper that validates in doubles and differ mainly in the bounds they pass, so a value
 * is cast only once it is known to be whole and within the target type. A failed check raises a
 * Lua error, which is why the bindings read their arguments before they borrow the model.
 */
#include "quarnel_ui/script/cursor/args.hpp"

#include <lua.hpp>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::cursor::args {

namespace {

double cursor_args_number(lua_State* L, int index, double low, double high) {
    if (lua_gettop(L) < index || !lua_isnumber(L, index))
        object::raise_bad_argument(L, index,
                                   "number expected, got " + std::string(binding_abi::value_type_name(L, index)));
    const double number = lua_tonumber(L, index);
    const double x = std::trunc(number);
    if (std::isfinite(number) && x != number)
        object::raise_bad_argument(L, index, "number has no integer representation");
    // The negated test also catches NaN, which fails both comparisons; infinities skip the
    // fraction test above and end here too. For u32, 4294967295 passes and 4294967296 is refused.
    if (!(x >= low && x <= high)) object::raise_bad_argument(L, index, "number out of range");
    return x;
}

}  // namespace

uint32_t u32(lua_State* L, int index) { return uint32_t(cursor_args_number(L, index, 0.0, 4294967295.0)); }

int64_t i64(lua_State* L, int index) {
    // The largest double below 2^63 is the top of the range a double can name exactly.
    return int64_t(cursor_args_number(L, index, -9223372036854775808.0, 9223372036854774784.0));
}

uint32_t index_u32(lua_State* L, int index) {
    // The largest double below 2^64 is the top of the unsigned range a double names exactly.
    const double x = cursor_args_number(L, index, 0.0, 18446744073709549568.0);
    // 5000000000 becomes UINT32_MAX, where a plain cast to 32 bits would be undefined.
    return x >= 4294967295.0 ? UINT32_MAX : uint32_t(x);
}

std::string text(lua_State* L, int index) {
    if (std::optional<std::string> got = binding_abi::optional_string(L, index)) return std::move(*got);
    object::raise_bad_argument(L, index, "string expected, got " + std::string(binding_abi::value_type_name(L, index)));
}

int push_one_or_nil(lua_State* L, bool done) {
    if (done)
        lua_pushnumber(L, 1);
    else
        lua_pushnil(L);
    return 1;
}

}  // namespace quarnel_ui::script::cursor::args
