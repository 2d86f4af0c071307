// A Lua state built the way the script host builds it: the standard libraries but debug, the
// sandbox, the 5.0 dialect and the prelude, with a fixed wall clock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <lua.hpp>

#include "quarnel_ui/script/lua50.hpp"
#include "quarnel_ui/script/stdlib.hpp"

namespace quarnel_ui::stdlib_test {

// 2023-11-14 22:13:20 UTC, a Tuesday.
inline constexpr std::uint64_t fixed_now = 1'700'000'000;
inline std::uint64_t fixed_clock() { return fixed_now; }

struct LuaCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};
using LuaPtr = std::unique_ptr<lua_State, LuaCloser>;

inline LuaPtr open_libraries_but_debug() {
    LuaPtr state(luaL_newstate());
    for (lua_CFunction open : {luaopen_base, luaopen_package, luaopen_table, luaopen_io, luaopen_os,
                               luaopen_string, luaopen_math}) {
        lua_pushcfunction(state.get(), open);
        lua_call(state.get(), 0, 0);
    }
    return state;
}

// `before` runs between the dialect and the prelude (to define globals an earlier step would).
inline LuaPtr host_like_state(const char* before = nullptr) {
    LuaPtr state = open_libraries_but_debug();
    lua_State* L = state.get();
    EXPECT_TRUE(script::stdlib::sandbox(L).has_value());
    const auto dialect = script::lua50::install(L);
    EXPECT_TRUE(dialect.has_value()) << dialect.error().message;
    if (before) {
        EXPECT_EQ(luaL_dostring(L, before), 0);
    }
    const auto installed = script::stdlib::install(L, fixed_clock);
    EXPECT_TRUE(installed.has_value()) << installed.error().message;
    return state;
}

// Runs `code` as the chunk "=t" and gives its first result through tostring, or "error: " and the
// error's message.
inline std::string run(lua_State* L, const std::string& code) {
    const int top = lua_gettop(L);
    std::string out;
    if (luaL_loadbuffer(L, code.data(), code.size(), "=t") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        out = std::string("error: ") + lua_tostring(L, -1);
    } else {
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, -2);
        lua_call(L, 1, 1);
        out = lua_tostring(L, -1);
    }
    lua_settop(L, top);
    return out;
}

}  // namespace quarnel_ui::stdlib_test
