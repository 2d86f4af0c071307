// The 5.0 forms restored in the source text before it is compiled: a generic `for` over a plain
// table, and long strings and comments with a nested "[[". The rewrite itself (what changes, what
// never does, line breaks kept), what the rewritten chunks do next to stock Lua 5.1, and the same
// through the chunks the installed host runs: RunScript-style snippets, `loadstring`, a layout
// document's script and its frame's OnLoad handler.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "object_fixture.hpp"
#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/lua50.hpp"
#include "quarnel_ui/script/stdlib.hpp"
#include "stdlib_fixture.hpp"

namespace quarnel_ui::script::lua50 {
namespace {

using source::Loops;

struct RewriteCase {
    const char* text;
    const char* expected;  // nullptr: nothing to rewrite
};

TEST(Lua50Source, RewritesOnlyTheFormsThatNeedIt) {
    const RewriteCase cases[] = {
        {"for k, v in t do end", "for k, v in __quarnel_forin( t )do end"},
        {"for k in next, t, nil do f(k) end", "for k in __quarnel_forin( next, t, nil )do f(k) end"},
        {"for k,v in pairs(t) do end", "for k,v in __quarnel_forin( pairs(t) )do end"},
        // The expression list spans lines and holds a function whose body has loops of its own.
        {"for a in f(function()\n  for b in g do end\n  while x do end\nend) do end",
         "for a in __quarnel_forin( f(function()\n  for b in __quarnel_forin( g )do end\n  while x do end\nend) )do end"},
        {"for i = 1, 3 do end", nullptr},
        {"for k in do end", nullptr},  // left for the compiler to refuse
        {"local s = 'for k in t do' .. \"for k in t do\\\" in do\" -- for k in t do", nullptr},
        {"x = [==[ for k in t do ]==] --[[ for k in t do ]]", nullptr},
        {"x = [[a]] y = [=[ [[ ]=]", nullptr},  // no nesting at level 0; levels above 0 never nest
        {"for_k, in_ = 1, 2", nullptr},
        {"x = [[outer [[inner]] tail]]", "x = [=[outer [[inner]] tail]=]"},
        // The new level must not occur inside, nor form a closing bracket with the text's end.
        {"x = [[a ]=] [[b]] c]=]]", "x = [==[a ]=] [[b]] c]=]==]"},
        {"--[[ a [[ b ]]\n c ]] return 1", "--[=[ a [[ b ]]\n c ]=] return 1"},
        {"x = [[unfinished [[inner]] tail", nullptr},
        {"for k in[[a [[b]] ]]do end", "for k in __quarnel_forin([=[a [[b]] ]=])do end"},
        {"s = [[for k in t do [[x]] ]] for k in t do end",
         "s = [=[for k in t do [[x]] ]=] for k in __quarnel_forin( t )do end"},
    };
    for (const auto& c : cases) {
        const auto out = source::rewrite(c.text, Loops::GlobalHelper);
        if (c.expected == nullptr) {
            EXPECT_FALSE(out.has_value()) << c.text << " -> " << (out ? out->text : "");
            continue;
        }
        ASSERT_TRUE(out.has_value()) << c.text;
        EXPECT_EQ(out->text, c.expected) << c.text;
        const std::string_view original(c.text);
        EXPECT_EQ(std::ranges::count(out->text, '\n'), std::ranges::count(original, '\n')) << c.text;
    }
    // The local form reads the helper once, on the first line.
    EXPECT_EQ(source::rewrite("for k in t do end", Loops::LocalHelper)->text,
              "local __quarnel_forin=__quarnel_forin;for k in __quarnel_forin( t )do end");
    // Without loops only long strings change.
    EXPECT_FALSE(source::rewrite("for k in t do end", Loops::Keep).has_value());
}

// Loads the chunk through the host's loader (or stock Lua's) and gives its results joined by ",",
// or "error: " and the message.
std::string run_chunk(lua_State* L, std::string_view code, bool host_loader = true) {
    const int top = lua_gettop(L);
    std::string out;
    bool loaded = false;
    if (host_loader) {
        const Step step = stdlib::load_source(L, code, "=t");
        loaded = step.has_value();
        if (!loaded) out = "error: " + step.error().message;
    } else {
        loaded = luaL_loadbuffer(L, code.data(), code.size(), "=t") == 0;
        if (!loaded) out = std::string("error: ") + lua_tostring(L, -1);
    }
    if (loaded) {
        if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            out = std::string("error: ") + lua_tostring(L, -1);
        } else {
            for (int i = top + 1; i <= lua_gettop(L); ++i) {
                lua_getglobal(L, "tostring");
                lua_pushvalue(L, i);
                lua_call(L, 1, 1);
                out += (i > top + 1 ? "," : "") + std::string(lua_tostring(L, -1));
                lua_pop(L, 1);
            }
        }
    }
    lua_settop(L, top);
    return out;
}

struct ChunkCase {
    const char* code;
    const char* expected;
};

// Runs each chunk through the host's loader in a state built as the host builds it.
void expect_chunks(std::initializer_list<ChunkCase> cases) {
    auto state = stdlib_test::host_like_state();
    for (const ChunkCase& c : cases) EXPECT_EQ(run_chunk(state.get(), c.code), c.expected) << c.code;
}

TEST(Lua50Source, ALoopOverATableWalksItWithNext) {
    expect_chunks({
        {"local n = 0 for k, v in {10, 20, x = 5} do n = n + v end return n", "35"},
        {"local t = {a = 1} for k, v in t do return k, v end", "a,1"},
        // The 5.0 idiom of the community addons: a field holding a table.
        {"local L = {judgements = {seal = 1}} local out = '' for seal in L['judgements'] do out = out .. seal end return out",
         "seal"},
        {"local n = 0 for a in {1, 2} do for b in {1, 2, 3} do n = n + a * b end end return n", "18"},
        // Inside nested functions, which reach the helper as an upvalue.
        {"local function count(t) local n = 0 for _ in t do n = n + 1 end return n end "
         "return (function() return count({4, 5, 6}) end)()",
         "3"},
        // A chunk that swaps its environment still walks tables.
        {"local t, n = {1, 2}, 0 setfenv(1, {}) for _ in t do n = n + 1 end return n", "2"},
        {"return (loadstring('local n = 0 for _ in {7, 8} do n = n + 1 end return n'))()", "2"},
        // Functions, pairs, ipairs and callable tables behave as before.
        {"local function upto(limit, c) if c < limit then return c + 1 end end "
         "local s = '' for i in upto, 3, 0 do s = s .. i end return s",
         "123"},
        {"local n = 0 for i, v in ipairs({1, 2, nil, 4}) do n = n + v end return n", "3"},
        {"local n = 0 for k, v in pairs({a = 1, b = 2}) do n = n + v end return n", "3"},
        {"local n = 0 for k, v in next, {7} do n = n + k + v end return n", "8"},
        {"local c = setmetatable({}, {__call = function(self, s, k) if not k then return 'called' end end}) "
         "for k in c do return k end",
         "called"},
        {"local s = 'for k in t do' -- for k in t do\nreturn s", "for k in t do"},
    });
}

TEST(Lua50Source, ErrorsReadAsStockLuaWritesThem) {
    auto state = stdlib_test::host_like_state();
    lua_State* L = state.get();
    // Each chunk runs through both loaders; the results and messages, lines included, agree.
    const char* chunks[] = {
        "local t = {}\n\nfor k in ipairs(t) do\nend\nerror('line five')",
        "for k in\n  missing.field do end",
        "for k in 5 do end",
        "local f = function() end\nfor k in f do\n  x()\nend",
        "for k in do end",
        "for k in t, do end",
        "for k, in t do end",
        "for k in t do",
        "x = [[unfinished [[inner]]",
    };
    for (const char* code : chunks) EXPECT_EQ(run_chunk(L, code), run_chunk(L, code, false)) << code;
    EXPECT_EQ(run_chunk(L, "local t = {1}\nfor k in t do\n\n  error('inside')\nend"), "error: t:4: inside");
}

TEST(Lua50Source, NestedLongStringsReadAs50ReadsThem) {
    expect_chunks({
        {"return [[outer [[inner]] tail]]", "outer [[inner]] tail"},
        {"return [[\nfirst [[ ]=] ]] last]]", "first [[ ]=] ]] last"},
        {"--[[ a comment [[ nested ]] still comment ]] return 'after'", "after"},
        {"local s = [[\n[[x]]\n]] error('third')", "error: t:3: third"},
    });
}

// A chunk already at the limit of locals has no room for the helper's local: its loops read the
// global instead, and it still compiles and runs.
TEST(Lua50Source, AChunkFullOfLocalsStillLoops) {
    auto state = stdlib_test::host_like_state();
    std::string code;
    // 195 locals, n, and the loop's three hidden locals and k: the 200 a function may hold.
    for (int i = 0; i < 195; ++i) code += "local v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    code += "local n = 0\nfor k in {1, 2, 3} do n = n + k end\nreturn n + v194";
    // Stock Lua compiles it and fails only at the loop.
    EXPECT_NE(run_chunk(state.get(), code, false).find("attempt to call a table value"), std::string::npos);
    EXPECT_EQ(run_chunk(state.get(), code), "200");
}

// The installed host: every way the interface runs a chunk reads the 5.0 forms.
TEST(Lua50Source, TheInstalledHostRunsThe50FormsEverywhere) {
    auto made = UiScript::create();
    ASSERT_TRUE(made.has_value()) << made.error().message;
    script::testing::ObjectHost fix(std::move(*made));
    const char* walk = "local n = 0 for _, v in {1, 2, 3} do n = n + v end";

    ASSERT_TRUE(fix.host.run(std::string(walk) + " RUN = n .. [[ [[run]] ]]").has_value());
    EXPECT_EQ(fix.first("return RUN"), "6 [[run]] ");
    EXPECT_EQ(fix.first(std::string("return loadstring([=[") + walk + " return n]=])()"), "6");

    loader::Loader loader{fix.L(), [](std::string_view) { return std::optional<std::string>(); }, "", ""};
    const std::string xml = std::string("<Ui><Script>") + walk + " SCRIPT = n</Script>"
                            "<Frame name=\"SourceProbe\"><Scripts><OnLoad>" + walk + " LOADED = n</OnLoad></Scripts></Frame></Ui>";
    auto document = framexml::parse(xml);
    ASSERT_TRUE(document.has_value()) << document.error().message();
    loader.load_doc(*document);
    EXPECT_EQ(fix.all("return SCRIPT, LOADED"), "6,6");
}

}  // namespace
}  // namespace quarnel_ui::script::lua50
