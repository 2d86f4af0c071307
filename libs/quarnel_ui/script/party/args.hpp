// The argument readers of the group functions. A bad argument raises the function's usage text as
// a script error, so a reader returns only good values.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::party::party_args {

// Whether the argument is absent or nil.
bool is_none(lua_State* L, int index);

[[noreturn]] void raise_usage(lua_State* L, std::string_view usage);

// The binding layer's integer rule (binding_abi::integer_arg) with its failure raised.
template <class T>
T integer_or_raise(lua_State* L, int index, std::string_view usage) {
    std::expected<T, LuaError> value = binding_abi::integer_arg<T>(L, index, usage);
    if (!value) raise_usage(L, value.error().message);
    return *value;
}

// The same, with absent or nil giving none.
template <class T>
std::optional<T> optional_integer_or_raise(lua_State* L, int index, std::string_view usage) {
    std::expected<std::optional<T>, LuaError> value = binding_abi::optional_integer_arg<T>(L, index, usage);
    if (!value) raise_usage(L, value.error().message);
    return *value;
}

// A string (valid UTF-8) as it stands, or a number in its Lua text form; anything else raises.
std::string text_or_raise(lua_State* L, int index, std::string_view usage);
// The same, with absent or nil giving none.
std::optional<std::string> optional_text_or_raise(lua_State* L, int index, std::string_view usage);

}  // namespace quarnel_ui::script::party::party_args
