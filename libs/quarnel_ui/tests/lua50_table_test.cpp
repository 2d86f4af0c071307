// The 5.0 table functions: positions and sizes, refusals that leave the table untouched, the
// partial sort that keeps entries beyond the size in place, and unpack's bounds.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "lua50_fixture.hpp"

namespace quarnel_ui::script::lua50 {
namespace {

using testing::DialectState;
using testing::expect_snippets;

// The table's slots 1..k and its 5.0 size as text, e.g. "1,2,nil|n=3".
constexpr const char* kShow =
    "local function show(t, k) local s = '' for i = 1, k do s = s .. tostring(t[i]) .. (i < k and ',' or '') end "
    "return s .. '|n=' .. table.getn(t) end ";

std::string with_show(const char* body) { return std::string(kShow) + body; }

TEST(Lua50Tables, Insert) {
    DialectState lua;
    const testing::Snippet cases[] = {
        {"local t = {} table.insert(t, 5, 'x') return show(t, 5)", "nil,nil,nil,nil,x|n=5"},
        {"local t = {1, 2} table.insert(t, 'x') return show(t, 3)", "1,2,x|n=3"},
        {"local t = {1, 2} table.insert(t) return show(t, 3)", "1,2,nil|n=3"},
        {"local t = {1, 2, 3} table.insert(t, 1, 0) return show(t, 4)", "0,1,2,3|n=4"},
        {"local t = {1, 2, 3} table.insert(t, 2.7, 'x') return show(t, 4)", "1,x,2,3|n=4"},
        {"local t = {1, 2} table.insert(t, 0, 'x') return t[0], show(t, 3)", "x,nil,1,2|n=3"},
        // An explicit size decides where the value goes, and grows in its field.
        {"local t = {n = 5} table.insert(t, 'x') return t[6], t.n", "x,6"},
        {"local t = {1, 2} table.insert(t, 3, 'x', 'y') return show(t, 4)", "1,2,x,nil|n=3"},
        {"local t = {1, 2} table.insert(t, nil, 'x') return show(t, 3)", "error: bad argument #2 to 'insert' (number expected)"},
        {"local t = {1, 2} table.insert(t, '1', 'x') return show(t, 3)", "error: bad argument #2 to 'insert' (number expected)"},
        {"table.insert()", "error: bad argument #1 to 'insert' (table expected)"},
        {"table.insert('abc', 1)", "error: bad argument #1 to 'insert' (table expected)"},
    };
    for (const auto& c : cases) EXPECT_EQ(lua.run(with_show(c.code)), c.expected) << c.code;
}

TEST(Lua50Tables, RefusedInsertAndRemoveChangeNothing) {
    DialectState lua;
    expect_snippets(lua, {
        {"local t = {1, 2} local ok, e = pcall(table.insert, t, -2000000, 'x') return e, t[1], t[2], t[3], "
         "table.getn(t)",
         "table too big to insert into,1,2,nil,2"},
        // The saturating distance of a wild position still refuses.
        {"local t = {1} local ok, e = pcall(table.insert, t, -1e300, 'x') return e, table.getn(t)",
         "table too big to insert into,1"},
        {"local t = {1, 2} local ok, e = pcall(table.remove, t, -2000000) return e, t[1], t[2], table.getn(t)",
         "table too big to remove from,1,2,2"},
        {"local t = {} table.setn(t, 1e300) local ok, e = pcall(table.remove, t, 1) return e", "table too big to remove from"},
    });
}

TEST(Lua50Tables, Remove) {
    DialectState lua;
    const testing::Snippet cases[] = {
        {"return table.remove({})", "(none)"},
        {"local t = {1, 2, 3} return table.remove(t, 1), show(t, 3)", "1,2,3,nil|n=2"},
        {"local t = {1, 2, 3} return table.remove(t), show(t, 3)", "3,1,2,nil|n=2"},
        {"local t = {1, 2, 3} return table.remove(t, '2'), show(t, 3)", "2,1,3,nil|n=2"},
        // Past the end: nothing moves, the last slot is cleared, t[pos] is still returned.
        {"local t = {1, 2, 3, [5] = 'e'} return table.remove(t, 5), show(t, 5)", "e,1,2,nil,nil,e|n=2"},
        {"local t = {n = 2, 'a', 'b', 'c'} return table.remove(t), t.n, t[3]", "b,1,c"},
        {"local t = {1, nil, 3} table.setn(t, 3) return table.remove(t, 1), show(t, 3)",
         "1,nil,3,nil|n=2"},
    };
    for (const auto& c : cases) EXPECT_EQ(lua.run(with_show(c.code)), c.expected) << c.code;
}

TEST(Lua50Tables, ForeachiStopsAtTheFirstResult) {
    DialectState lua;
    expect_snippets(lua, {
        {"local seen = '' local r = table.foreachi({'a', 'b', 'c'}, function(i, v) seen = seen .. i .. v "
         "if i == 2 then return false end end) return r, seen",
         "false,1a2b"},
        {"local n = 0 local r = table.foreachi({n = 3}, function(i, v) n = n + 1 end) return r, n", "nil,3"},
        {"return table.foreachi({}, error)", "(none)"},
        {"return pcall(table.foreachi, {1}, function() error('stop', 0) end)", "false,stop"},
        {"return pcall(table.foreachi, {1}, 5)", "false,bad argument #2 to 'foreachi' (function expected, got number)"},
    });
}

// A host function as the callback runs no VM instructions, so the loop itself counts each round
// towards the count hook: an instruction budget stops a loop over a wild explicit size.
TEST(Lua50Tables, ForeachiOverAWildSizeMeetsTheCountHook) {
    DialectState lua;
    lua_sethook(
        lua.get(), [](lua_State* L, lua_Debug*) { luaL_error(L, "budget spent"); }, LUA_MASKCOUNT, 100000);
    EXPECT_EQ(lua.run("return pcall(table.foreachi, {n = 1e15}, math.randomseed)"), "false,budget spent");
    lua_sethook(lua.get(), nullptr, 0, 0);
}

// A Lua callback's rounds are counted by the VM's own instructions alone: 100,000 calls of an empty
// function execute 100,000 returns (and a few more of the chunk), which is 100 steps of 1,000.
TEST(Lua50Tables, ForeachiWithALuaCallbackCountsOnlyVmInstructions) {
    DialectState lua;
    static int steps = 0;
    steps = 0;
    lua_sethook(lua.get(), [](lua_State*, lua_Debug*) { ++steps; }, LUA_MASKCOUNT, 1000);
    EXPECT_EQ(lua.run("table.foreachi({n = 100000}, function() end)"), "(none)");
    lua_sethook(lua.get(), nullptr, 0, 0);
    EXPECT_EQ(steps, 100);
}

TEST(Lua50Tables, ConcatStopsAtTheSize) {
    DialectState lua;
    expect_snippets(lua, {
        {"return table.concat({n = 2, 'a', 'b', 'c'}, ',')", "a,b"},
        {"return table.concat({'a', 'b', 'c'}, ',', 2)", "b,c"},
        {"return table.concat({'a', 'b', 'c'}, 1, 1, 2)", "a1b"},
        {"return table.concat({'a', 'b', 'c'}, ',', 3, 1)", ""},
        {"return table.concat({'a', 'b'})", "ab"},
        // A wild last index reaches the stock function's own refusal, not a wrapped range.
        {"return pcall(table.concat, {'a'}, ',', 1, 2^40)", "false,invalid value (nil) at index 2 in table for 'concat'"},
    });
    expect_snippets(lua, {
        {"return table.concat({'a', 'b'}, '\\255')", "error: snippet:1: bad argument #2 to 'concat' (invalid UTF-8)"},
        {"return table.concat({'a', 'b'}, {})", "error: snippet:1: bad argument #2 to 'concat' (string expected, got table)"},
        {"return table.concat({'a'}, ',', 'x')", "error: snippet:1: bad argument #3 to 'concat' (number expected, got string)"},
    });
}

TEST(Lua50Tables, SortLeavesEntriesBeyondTheSize) {
    DialectState lua;
    const testing::Snippet cases[] = {
        {"local t = {n = 2, 3, 1, 2, 0} table.sort(t) return show(t, 4)", "1,3,2,0|n=2"},
        {"local t = {3, 1, 2} table.sort(t, function(a, b) return a > b end) return show(t, 3)", "3,2,1|n=3"},
        {"local t = {n = 10, 3, 1, 2} table.sort(t) return show(t, 3)", "1,2,3|n=10"},
        // A failing comparison still puts the hidden entries back before its error goes on.
        {"local t = {n = 2, 'b', 1, 'x', 'y'} local ok, e = pcall(table.sort, t) return ok, t[3], t[4]",
         "false,x,y"},
        {"local t = {n = 3, 2, 1, 3, 4} local ok, e = pcall(table.sort, t, function() error('cmp', 0) end) "
         "return e, t[4]",
         "cmp,4"},
        {"local ok = pcall(table.sort, {2, 1}, 5) return ok", "false"},
    };
    for (const auto& c : cases) EXPECT_EQ(lua.run(with_show(c.code)), c.expected) << c.code;
}

TEST(Lua50Tables, Unpack) {
    DialectState lua;
    expect_snippets(lua, {
        {"return unpack({1, 2, 3}, 2)", "2,3"},
        {"return unpack({1, 2, 3}, 3, 1)", "(none)"},
        {"return unpack({n = 3, 'a'})", "a,nil,nil"},
        {"return unpack({1, 2, 3}, '2', 2)", "2"},
        {"return unpack({[-1] = 'm', [0] = 'z'}, -1, 0)", "m,z"},
        // The span check comes before any read of the table.
        {"return pcall(unpack, setmetatable({}, {__index = error}), 1, 1000001)", "false,too many results to unpack"},
        // Within the span limit but beyond what a C function's stack can hold.
        {"return pcall(unpack, {}, 1, 100000)", "false,too many results to unpack"},
        {"local n = 0 for _ in pairs({unpack({n = 7000, 7})}) do n = n + 1 end return n", "1"},
        {"return pcall(unpack, {}, -1e300, 1e300)", "false,too many results to unpack"},
    });
}

}  // namespace
}  // namespace quarnel_ui::script::lua50
