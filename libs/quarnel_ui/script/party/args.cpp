/*
 * Turns Lua call arguments into C++ values, raising the caller's usage text before any bad value
 * is returned.
 */
#include "quarnel_ui/script/party/args.hpp"

#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::party::party_args {

// The stack-top test is needed because lua_isnil is false for an index past the last argument.
bool is_none(lua_State* L, int index) { return index > lua_gettop(L) || lua_isnil(L, index); }

void raise_usage(lua_State* L, std::string_view usage) { object::raise(L, usage); }

std::string text_or_raise(lua_State* L, int index, std::string_view usage) {
    if (index > lua_gettop(L)) raise_usage(L, usage);
    const int type = lua_type(L, index);
    if (type == LUA_TSTRING) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, index, &length);
        const std::string_view text(bytes, length);
        // Only strings need the UTF-8 test; a number's text is plain ASCII.
        if (!binding_abi::is_utf8(text)) raise_usage(L, usage);
        return std::string(text);
    }
    if (type != LUA_TNUMBER) raise_usage(L, usage);
    // A copy converts, so the caller's argument stays a number.
    lua_pushvalue(L, index);
    size_t length = 0;
    const char* bytes = lua_tolstring(L, -1, &length);
    // The bytes belong to the Lua string on the stack, so they are copied before the pop lets it
    // be collected.
    std::string text(bytes, length);
    lua_pop(L, 1);
    return text;
}

std::optional<std::string> optional_text_or_raise(lua_State* L, int index, std::string_view usage) {
    if (is_none(L, index)) return std::nullopt;
    return text_or_raise(L, index, usage);
}

}  // namespace quarnel_ui::script::party::party_args
