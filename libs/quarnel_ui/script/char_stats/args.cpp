/*
 * Reads Lua arguments into C++ values and pushes answers back. The integer readers all go through
 * sheet_integer, which checks type, fraction and range in that order and raises an error naming
 * the argument's position; they differ only in their bounds and in whether a fraction is cut off
 * or refused. Since the range is checked on the double, the casts that follow always fit their
 * target type.
 */
#include "quarnel_ui/script/char_stats/args.hpp"

#include <lua.hpp>

#include <cmath>
#include <string>

#include <fmt/format.h>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::char_stats::args {

namespace sheet_args_detail {

enum class Fraction { truncated, refused };

// The bounds are exact doubles.
double sheet_integer(lua_State* L, int index, double low, double high, Fraction fraction) {
    if (lua_gettop(L) < index || !lua_isnumber(L, index))
        object::raise(L, fmt::format("bad argument #{} (number expected, got {})", index,
                                     binding_abi::value_type_name(L, index)));
    const double number = lua_tonumber(L, index);
    const double x = std::trunc(number);
    // NaN differs from itself, so without the isfinite test it would be reported as a fraction;
    // this way it reaches the range error below.
    if (fraction == Fraction::refused && std::isfinite(number) && x != number)
        object::raise(L, fmt::format("bad argument #{} (number has no integer representation)", index));
    // Written as a negation so that NaN fails too. For u8, 255 passes, 256 is out of range and 3.7
    // was already refused above; slot_id turns 3.7 into 3.
    if (!(x >= low && x <= high)) object::raise(L, fmt::format("bad argument #{} (number out of range)", index));
    return x;
}

}  // namespace sheet_args_detail

std::optional<std::string> optional_text(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return std::nullopt;
    if (std::optional<std::string> text = binding_abi::optional_string(L, index)) return text;
    object::raise(L, fmt::format("bad argument #{} (string expected, got {})", index, luaL_typename(L, index)));
}

int64_t slot_id(lua_State* L, int index) {
    // The largest double below 2^63 is the top of the range a double names exactly.
    return int64_t(sheet_args_detail::sheet_integer(L, index, -9223372036854775808.0, 9223372036854774784.0,
                                                    sheet_args_detail::Fraction::truncated));
}

uint64_t non_negative(lua_State* L, int index) {
    // The upper bound is the largest double below 2^64.
    return uint64_t(
        sheet_args_detail::sheet_integer(L, index, 0.0, 18446744073709549568.0, sheet_args_detail::Fraction::refused));
}

uint32_t u32(lua_State* L, int index) {
    return uint32_t(sheet_args_detail::sheet_integer(L, index, 0.0, 4294967295.0, sheet_args_detail::Fraction::refused));
}

uint8_t u8(lua_State* L, int index) {
    return uint8_t(sheet_args_detail::sheet_integer(L, index, 0.0, 255.0, sheet_args_detail::Fraction::refused));
}

// A double holds whole numbers exactly only up to 2^53, so larger values may be rounded.
void push_integer(lua_State* L, int64_t value) { lua_pushnumber(L, lua_Number(value)); }

void push_flag(lua_State* L, bool yes) {
    if (yes)
        lua_pushnumber(L, 1);
    else
        lua_pushnil(L);
}

void push_optional_text(lua_State* L, const std::optional<std::string>& text) {
    if (text)
        lua_pushlstring(L, text->data(), text->size());
    else
        lua_pushnil(L);
}

}  // namespace quarnel_ui::script::char_stats::args
