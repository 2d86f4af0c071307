// Argument readers of the host functions in this folder, with the binding's conversion rules: a
// text is a string or a number (valid UTF-8), an integer a number (truncated toward zero,
// saturating) or a string that reads as one. A failed conversion raises a Lua error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct lua_State;

namespace quarnel_ui::script::stdlib::arguments {

// Raises `message` as the running host function's error, without a position prefix.
[[noreturn]] void raise(lua_State* L, std::string_view message);

// None for nil or a missing argument.
std::optional<std::string> optional_text(lua_State* L, int index, std::string_view function);
std::optional<std::int64_t> optional_integer(lua_State* L, int index, std::string_view function);

// Saturating truncation toward zero to an unsigned count; NaN and negatives give 0. (The signed
// form and the UTF-8 checks are the bindings' own, in binding_abi.)
std::uint64_t truncate_to_u64(double value);

}  // namespace quarnel_ui::script::stdlib::arguments
