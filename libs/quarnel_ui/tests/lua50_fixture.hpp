// A Lua state opened the way the host opens it (every standard library but debug) with the 5.0
// dialect installed, and a runner that turns a snippet's results or error into one line of text.
#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <string_view>

#include "quarnel_ui/script/lua50.hpp"

namespace quarnel_ui::script::lua50::testing {

class DialectState {
public:
    DialectState() : L_(luaL_newstate()) {
        const lua_CFunction libraries[] = {luaopen_base, luaopen_package, luaopen_table, luaopen_io,
                                           luaopen_os,   luaopen_string,  luaopen_math};
        for (lua_CFunction open : libraries) {
            lua_pushcfunction(L_, open);
            lua_call(L_, 0, 0);
        }
        const auto installed = install(L_);
        EXPECT_TRUE(installed.has_value()) << (installed ? "" : installed.error().message);
    }
    ~DialectState() { lua_close(L_); }
    DialectState(const DialectState&) = delete;
    DialectState& operator=(const DialectState&) = delete;

    lua_State* get() const { return L_; }

    // The snippet's results joined by "," (strings as they are, numbers in Lua's form, nil, true,
    // false, other values by type name), "(none)" for no result, or "error: " and the error text.
    std::string run(std::string_view code) {
        const int base = lua_gettop(L_);
        if (luaL_loadbuffer(L_, code.data(), code.size(), "=snippet") != 0 || lua_pcall(L_, 0, LUA_MULTRET, 0) != 0) {
            std::string out = "error: ";
            if (const char* text = lua_tostring(L_, -1)) out += text;
            lua_settop(L_, base);
            return out;
        }
        std::string out;
        for (int i = base + 1; i <= lua_gettop(L_); ++i) {
            if (i > base + 1) out += ",";
            switch (lua_type(L_, i)) {
                case LUA_TNIL: out += "nil"; break;
                case LUA_TBOOLEAN: out += lua_toboolean(L_, i) ? "true" : "false"; break;
                case LUA_TNUMBER:
                case LUA_TSTRING: {
                    lua_pushvalue(L_, i);
                    out += lua_tostring(L_, -1);
                    lua_pop(L_, 1);
                    break;
                }
                default: out += lua_typename(L_, lua_type(L_, i));
            }
        }
        if (lua_gettop(L_) == base) out = "(none)";
        lua_settop(L_, base);
        return out;
    }

private:
    lua_State* L_;
};

struct Snippet {
    const char* code;
    const char* expected;
};

inline void expect_snippets(DialectState& state, std::initializer_list<Snippet> cases) {
    for (const auto& c : cases) EXPECT_EQ(state.run(c.code), c.expected) << c.code;
}

}  // namespace quarnel_ui::script::lua50::testing
