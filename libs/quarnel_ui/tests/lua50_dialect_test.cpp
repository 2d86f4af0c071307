// The globals the dialect leaves, removes and adds, the string metatable, the 5.0 size rule and
// the implicit `arg` of 5.0 vararg functions.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdint>
#include <limits>
#include <string>

#include "lua50_fixture.hpp"
#include "quarnel_ui/script/lua50.hpp"

namespace quarnel_ui::script::lua50 {
namespace {

using testing::DialectState;
using testing::expect_snippets;

TEST(Lua50Dialect, RemovesWhatTheOldDialectLacked) {
    DialectState lua;
    // The sandbox step removes the file and module globals; the dialect leaves them for it.
    const char* removed[] = {"coroutine",       "select",        "print",       "_VERSION",   "string.gmatch",
                             "string.match",    "string.reverse", "table.maxn", "math.fmod",  "math.modf",
                             "math.huge",       "math.cosh",     "math.sinh",   "math.tanh"};
    for (const char* name : removed) EXPECT_EQ(lua.run(std::string("return type(") + name + ")"), "nil") << name;
    const char* kept[] = {"math.mod",   "math.pow",     "math.log10", "math.frexp", "math.ldexp", "string.gfind",
                          "table.foreach", "string.len", "loadstring", "pcall",     "setmetatable"};
    for (const char* name : kept) EXPECT_EQ(lua.run(std::string("return type(") + name + ")"), "function") << name;
    expect_snippets(lua, {
        {"return type(bit), type(gcinfo), type(collectgarbage), type(__pow), type(unpack)",
         "table,function,function,function,function"},
        {"return math.mod(7, 3)", "1"},
        {"return string.len('abc')", "3"},
    });
}

TEST(Lua50Dialect, StringValuesHaveNoMethods) {
    DialectState lua;
    const std::string out = lua.run("local s = 'abc' return s:len()");
    EXPECT_EQ(out.rfind("error: ", 0), 0u) << out;
    EXPECT_NE(out.find("index"), std::string::npos) << out;
}

// string.rep as stock, except that an empty piece answers at once and a result past the memory
// cap is refused before it is built.
TEST(Lua50Dialect, StringRepIsBounded) {
    DialectState lua;
    expect_snippets(lua, {
        {"return string.rep('ab', 3), string.rep('x', 0), string.rep('x', -2), string.rep(7, 2.9)", "ababab,,,77"},
        {"return string.rep('', 1e15), string.rep('', 0/0)", ","},
        {"return pcall(string.rep, 'ab', 2^40)", "false,resulting string too large"},
        {"return pcall(string.rep, 'ab')", "false,bad argument #2 to '?' (number expected, got no value)"},
    });
}

TEST(Lua50Dialect, BareNamesAreTheTableFunctions) {
    DialectState lua;
    expect_snippets(lua, {
        {"return getn == table.getn, sort == table.sort, foreach == table.foreach, foreachi == table.foreachi",
         "true,true,true,true"},
        // The bare names see the replacements, not the stock functions.
        {"return getn({n = 4})", "4"},
    });
}

TEST(Lua50Dialect, SizeRule) {
    DialectState lua;
    expect_snippets(lua, {
        {"return table.getn({1, 2, nil, 4})", "2"},             // counting stops at the first nil
        {"return table.getn({n = 7})", "7"},                    // the field wins whatever the table holds
        {"return table.getn({n = 5, 1, 2})", "5"},
        {"return table.getn({n = -1, 'x'})", "1"},              // a negative field is ignored
        {"return table.getn({n = 2.9, 1, 2, 3})", "2"},         // truncated
        {"return table.getn({n = -0.5, 1, 2, 3})", "0"},        // truncates to 0, which is not negative
        {"return table.getn({n = 'x', 1})", "1"},               // a string is not a size
        {"return table.getn({n = 0/0, 1, 2})", "0"},            // NaN truncates to 0
        {"return table.getn({n = 1e300})", "9.2233720368548e+18"},
        {"return table.getn({})", "0"},
        {"local t = {} table.setn(t, 5) return t.n, table.getn(t)", "nil,5"},
        {"local t = {n = 0} table.setn(t, 5) return t.n, table.getn(t)", "5,5"},
        {"local t = {1, 2, 3} table.setn(t, 1) return table.getn(t)", "1"},
        {"local t = {1} table.setn(t, '3') return table.getn(t)", "3"},
        // A negative size is stored but ignored when read back.
        {"local t = {1, 2} table.setn(t, -4) return table.getn(t)", "2"},
        {"return table.getn(setmetatable({}, {__index = function() return 1 end}))", "0"},  // raw reads
    });
    expect_snippets(lua, {
        {"return table.getn('abc')", "error: snippet:1: bad argument #1 to 'getn' (table expected, got string)"},
        {"return table.setn({}, {})", "error: snippet:1: bad argument #2 to 'setn' (number expected, got table)"},
        {"return unpack()", "error: snippet:1: bad argument #1 to 'unpack' (table expected, got no value)"},
    });
}

// The hidden size of a table lives in a weak-keyed registry table and goes with the table.
TEST(Lua50Dialect, HiddenSizeVanishesWithItsTable) {
    DialectState lua;
    lua_State* L = lua.get();
    EXPECT_EQ(lua.run("local t = {} table.setn(t, 3) return table.getn(t)"), "3");
    lua_getfield(L, LUA_REGISTRYINDEX, kSizesRegistryKey);
    ASSERT_TRUE(lua_istable(L, -1));
    const auto entries = [&] {
        int count = 0;
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            ++count;
            lua_pop(L, 1);
        }
        return count;
    };
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(entries(), 0);
    EXPECT_EQ(lua.run("held = {} table.setn(held, 3) return table.getn(held)"), "3");
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(entries(), 1);
    lua_pop(L, 1);
}

TEST(Lua50Dialect, SizeFunctionsFromTheHost) {
    DialectState lua;
    lua_State* L = lua.get();
    lua_getfield(L, LUA_REGISTRYINDEX, kSizesRegistryKey);
    lua_newtable(L);
    lua_pushnumber(L, 1);
    lua_rawseti(L, -2, 1);
    EXPECT_EQ(table_size::get_n(L, -2, -1), 1u);
    const auto stored = protect(L, [](lua_State* state) {
        lua_getfield(state, LUA_REGISTRYINDEX, kSizesRegistryKey);
        lua_newtable(state);
        table_size::set_n(state, -2, -1, 9);
        if (table_size::get_n(state, -2, -1) != 9) lua_pushliteral(state, "size not kept"), lua_error(state);
    });
    EXPECT_TRUE(stored.has_value());
    lua_pop(L, 2);
}

// Debian's Lua keeps 5.0's implicit `arg` table in vararg functions; the interface relies on it.
TEST(Lua50Dialect, VarargFunctionsSeeArg) {
    DialectState lua;
    expect_snippets(lua, {
        {"local function f(...) return arg.n, table.getn(arg), arg[2] end return f('a', 'b', 'c')", "3,3,b"},
        {"local function f(...) return arg.n end return f()", "0"},
    });
}

TEST(Lua50Dialect, ThresholdAndSizesInTheRegistry) {
    DialectState lua;
    lua_State* L = lua.get();
    lua_getfield(L, LUA_REGISTRYINDEX, kGcThresholdRegistryKey);
    ASSERT_EQ(lua_type(L, -1), LUA_TNUMBER);
    const double threshold = lua_tonumber(L, -1);
    lua_pop(L, 1);
    EXPECT_GT(threshold, 0.0);
    EXPECT_LE(threshold, 2.0 * double(install_gc::live_bytes(L)) + 1.0);
    ASSERT_TRUE(install_gc::settle(L).has_value());
    lua_getfield(L, LUA_REGISTRYINDEX, kGcThresholdRegistryKey);
    EXPECT_EQ(lua_tonumber(L, -1), 2.0 * double(install_gc::live_bytes(L)));
    lua_pop(L, 1);
}

TEST(Lua50Dialect, TableGlobalThatIsNotATableFailsTheStep) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_pushnumber(L, 1);
    lua_setglobal(L, "table");
    const auto installed = install(L);
    ASSERT_FALSE(installed.has_value());
    EXPECT_NE(installed.error().message.find("table"), std::string::npos);
    lua_close(L);
}

TEST(Lua50Dialect, SaturatingTruncation) {
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        int64_t out;
    };
    const Case cases[] = {{2.9, 2},       {-2.9, -2},        {kNan, 0}, {9.3e18, INT64_MAX}, {-9.3e18, INT64_MIN},
                          {9223372036854775808.0, INT64_MAX}, {-9223372036854775808.0, INT64_MIN},
                          {kInf, INT64_MAX}, {-kInf, INT64_MIN}};
    for (const auto& c : cases) EXPECT_EQ(saturating_i64(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace quarnel_ui::script::lua50
