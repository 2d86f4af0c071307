// The 5.0 `assert`: it returns its first argument only, words its argument messages with 5.0's
// quoting (a backquote before the function name, an apostrophe after it) and raises the message
// as written, without the position 5.1's assertion adds.
#include <lua.hpp>

#include <string>
#include <string_view>

#include "quarnel_ui/script/lua50.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/lua50/support.hpp"

namespace quarnel_ui::script::lua50 {

namespace {

int dialect_assert(lua_State* L) {
    if (lua_gettop(L) == 0) detail::raise_text(L, "bad argument #1 to `assert' (value expected)");
    if (lua_toboolean(L, 1)) {
        lua_settop(L, 1);
        return 1;
    }
    switch (lua_type(L, 2)) {
        case LUA_TNONE:
        case LUA_TNIL: detail::raise_text(L, "assertion failed!");
        case LUA_TSTRING:
        case LUA_TNUMBER: {
            lua_pushvalue(L, 2);
            size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);  // a number becomes text on the copy
            const std::string message = binding_abi::lossy_utf8(std::string_view(text, length));
            lua_pushlstring(L, message.data(), message.size());
            lua_error(L);
            return 0;
        }
        default: {
            lua_pushfstring(L, "bad argument #2 to `assert' (string expected, got %s)", detail::dialect_type_name(L, 2));
            lua_error(L);
            return 0;
        }
    }
}

}  // namespace

Step install_assert(lua_State* L) {
    return protect(L, [](lua_State* state) {
        lua_pushcfunction(state, dialect_assert);
        lua_setglobal(state, "assert");
    });
}

}  // namespace quarnel_ui::script::lua50
