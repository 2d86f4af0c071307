// The argument readers of the group functions. A bad argument raises the function's usage text as
// a script error, so a reader returns only good values.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

struct lua_State;

namespace quarnel_ui::script::party::party_args {

// Whether the argument is absent or nil.
bool is_none(lua_State* L, int index);

// The argument as a number through Lua's coercion (numbers and numeric strings); none otherwise.
std::optional<double> number_of(lua_State* L, int index);

[[noreturn]] void raise_usage(lua_State* L, std::string_view usage);

// A number truncated toward zero that fits T; NaN, an out-of-range value or anything that is not a
// number raises `usage`.
template <class T>
T integer_or_raise(lua_State* L, int index, std::string_view usage) {
    const std::optional<double> number = number_of(L, index);
    if (!number || std::isnan(*number)) raise_usage(L, usage);
    const double whole = std::trunc(*number);
    // Both bounds as doubles: the lowest exactly, the highest as the power of two just above it.
    constexpr double low = double(std::numeric_limits<T>::lowest());
    constexpr double above = (double(std::numeric_limits<T>::max() / 2 + 1)) * 2.0;
    if (!(whole >= low && whole < above)) raise_usage(L, usage);
    return static_cast<T>(whole);
}

// The same, with absent or nil giving none.
template <class T>
std::optional<T> optional_integer_or_raise(lua_State* L, int index, std::string_view usage) {
    if (is_none(L, index)) return std::nullopt;
    return integer_or_raise<T>(L, index, usage);
}

// A string (valid UTF-8) as it stands, or a number in its Lua text form; anything else raises.
std::string text_or_raise(lua_State* L, int index, std::string_view usage);
// The same, with absent or nil giving none.
std::optional<std::string> optional_text_or_raise(lua_State* L, int index, std::string_view usage);

}  // namespace quarnel_ui::script::party::party_args
