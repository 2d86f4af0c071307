// How the interface's Lua API functions read their arguments: numbers from numeric strings, flags
// from "1"/"0"/"on"/"off" and the like, texts with invalid UTF-8 replaced, and numbers printed the
// way the served game's client prints them ("1e+015", "1.#INF"). Every reader takes the Lua state
// and the stack index of one argument, which may be absent (beyond the top). None of them changes
// the stack: a number read as text is formatted aside, as Lua would format it.
#pragma once

#include <cmath>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::binding_abi {

// A number or numeric string, truncated toward zero to a signed 64-bit integer (saturating, NaN
// gives 0) whose low 32 bits are the result; anything else fails with `usage`.
std::expected<int32_t, LuaError> number_arg(lua_State* L, int index, std::string_view usage);
// The binding's integer conversion whole: a number or numeric string truncated toward zero to a
// signed 64-bit integer (saturating, NaN gives 0); anything else fails with `usage`.
std::expected<int64_t, LuaError> integer64_arg(lua_State* L, int index, std::string_view usage);

// The one integer rule of the unit, group and name-plate functions: a number or numeric string,
// truncated toward zero, that lies within T's range; a value outside it, NaN, an infinity, any
// other type and an absent argument fail with `usage`.
template <class T>
std::expected<T, LuaError> integer_arg(lua_State* L, int index, std::string_view usage);
// The same for an optional argument: absent or nil gives none; anything else as integer_arg.
template <class T>
std::expected<std::optional<T>, LuaError> optional_integer_arg(lua_State* L, int index, std::string_view usage);

// The rule for a declared integer argument: a number, or a string Lua reads as one, that is a
// whole number within T's range. Anything else fails with the binding's standard bad-argument
// error naming the argument's position ("number expected, got <type>", "number has no integer
// representation", "number out of range").
template <class T>
std::expected<T, LuaError> whole_integer_arg(lua_State* L, int index);
// What whole_integer_arg reads: a whole number in [low, high), or the bad-argument error.
std::expected<double, LuaError> whole_number_arg(lua_State* L, int index, double low, double high);

// What integer_arg reads before its range check: the truncated number, or the usage error.
std::expected<double, LuaError> truncated_number_arg(lua_State* L, int index, std::string_view usage);
// Whether the argument at `index` is absent or nil.
bool absent_or_nil(lua_State* L, int index);

// A string, or a number as Lua converts it to text; anything else fails with `usage`.
std::expected<std::string, LuaError> string_arg(lua_State* L, int index, std::string_view usage);

// A number or numeric string; 0 for anything else or an absent argument.
double coerced_number(lua_State* L, int index);

// A flag: absent gives `fallback`; nil false; a boolean itself; a number whether its 32-bit
// truncation is not 0 (read as number_arg reads an integer, so 0.5 and 2^32 are false, for every
// verb that takes a flag this way); a string by its first character ("0", "F", "N" false; "1" to
// "9", "T", "Y" true; either case) or the words "on"/"enabled" against "off"/"disabled" in any
// case; empty, invalid UTF-8, other strings and other types give `fallback`.
bool bool_or_default(lua_State* L, int index, bool fallback);

// A flag read the plain way, except that 0 is false: absent or nil false, a boolean itself, a number
// whether it is not 0 (NaN is true), any other value true.
bool truth(lua_State* L, int index);

// The text of a string or number argument; none for anything else.
std::optional<std::string> optional_string(lua_State* L, int index);
// The same text without a copy where it is the Lua string's own bytes (plain ASCII, which needs no
// replacement): a view of the string, good while the argument stays on the stack. Any other text
// is made into `held` and viewed there.
std::optional<std::string_view> optional_text(lua_State* L, int index, std::string& held);

// Whether the argument coerces to a number greater than 0 (a non-numeric argument is false).
std::expected<bool, LuaError> positive_number_flag(lua_State* L, int index);

// The text for a text setter: none for an absent argument or nil, a string's text, a number's
// text; any other value fails as a conversion error.
std::expected<std::optional<std::string>, LuaError> text_arg(lua_State* L, int index);

// The type name of the value at `index` as the interface's messages spell it: "integer" for a
// number without a fractional part (within the 64-bit range), "lightuserdata", and "nil" for an
// absent index too.
std::string_view value_type_name(lua_State* L, int index);

// The number as the served game prints it: "%.14g" with exponents of at least three digits,
// "1.#INF", "-1.#INF", "1.#QNAN", "-1.#IND", and "0" for either zero.
std::string lua_number_text(double x);

// A finite number written out in decimal, never with an exponent: a whole number the 64-bit range
// holds as an integer, any other number with the fewest digits that read back as it (a whole one
// without a decimal point).
std::string full_decimal(double x);

// The bytes as UTF-8, each invalid sequence replaced by U+FFFD (a maximal invalid prefix counts
// as one sequence).
std::string lossy_utf8(std::string_view bytes);

// Whether the bytes are valid UTF-8.
bool is_utf8(std::string_view bytes);

// A double truncated toward zero to a signed 64-bit integer: at or above 2^63 gives 2^63 - 1, at
// or below -2^63 gives -2^63, NaN gives 0.
int64_t saturating_i64(double x);

// The low 32 bits of `saturating_i64(x)` as a signed 32-bit integer.
int32_t wrapping_i32(double x);

template <class T>
std::expected<T, LuaError> integer_arg(lua_State* L, int index, std::string_view usage) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    const std::expected<double, LuaError> number = truncated_number_arg(L, index, usage);
    if (!number) return std::unexpected(number.error());
    // [min, 2^digits) holds exactly the integers T can represent; both bounds are exact doubles.
    constexpr double low = double(std::numeric_limits<T>::min());
    const double high = std::ldexp(1.0, std::numeric_limits<T>::digits);
    if (!(*number >= low && *number < high)) return std::unexpected(LuaError{std::string(usage)});
    return T(*number);
}

template <class T>
std::expected<T, LuaError> whole_integer_arg(lua_State* L, int index) {
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    const std::expected<double, LuaError> number = whole_number_arg(
        L, index, double(std::numeric_limits<T>::min()), std::ldexp(1.0, std::numeric_limits<T>::digits));
    if (!number) return std::unexpected(number.error());
    return T(*number);
}

template <class T>
std::expected<std::optional<T>, LuaError> optional_integer_arg(lua_State* L, int index, std::string_view usage) {
    if (absent_or_nil(L, index)) return std::optional<T>{};
    std::expected<T, LuaError> value = integer_arg<T>(L, index, usage);
    if (!value) return std::unexpected(value.error());
    return std::optional<T>{*value};
}

}  // namespace quarnel_ui::script::binding_abi
