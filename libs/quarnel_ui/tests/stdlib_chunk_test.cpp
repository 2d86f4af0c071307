/*
 * Checks how source text becomes a Lua function and how a stored error handler is kept, from C++
 * and from script. The early tests call the C++ functions directly and watch the Lua stack, since
 * a successful load leaves its function there. Later ones drive the script globals through
 * stdlib_test::run, which turns a result or an error into one string to compare. Each test that
 * needs a Lua state opens its own, and globals set by one run are still there for the next run on
 * that state.
 */
#include <string>

#include <gtest/gtest.h>

#include "quarnel_ui/script/stdlib.hpp"
#include "stdlib_fixture.hpp"

namespace quarnel_ui {
namespace {

namespace stdlib = script::stdlib;

// The mark goes first and the hash is looked for afterwards, so a text with both loses both. A
// hash counts just at the very start: "\n#x" stays whole. Keeping the line feed keeps later line
// numbers right, and an incomplete mark of two bytes is ordinary text.
TEST(StdlibChunk, PreambleDropsTheMarkAndAHashLineButKeepsTheLineFeed) {
    struct Case {
        std::string source;
        std::string want;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB", "\xEF\xBB"},
        {"\xEF\xBB\xBFx = 1", "x = 1"},
        {"#!/bin/lua", ""},
        {"#!/bin/lua\nx = 1", "\nx = 1"},
        {"\xEF\xBB\xBF#line\nx", "\nx"},
        {"x = 1 # 2", "x = 1 # 2"},
        {"\n#x", "\n#x"},
    };
    for (const Case& c : cases) EXPECT_EQ(stdlib::strip_source_preamble(c.source), c.want) << c.source;
}

TEST(StdlibChunk, LoadSourceRefusesBytecodeAndReportsSyntaxErrors) {
    const auto state = stdlib_test::open_libraries_but_debug();
    lua_State* L = state.get();
    // A real precompiled chunk: the dump of an empty function.
    ASSERT_EQ(luaL_dostring(L, "return string.dump(function() end)"), 0);
    // Copied before the pop, because Lua owns the buffer and may free it once the value leaves the
    // stack. The copy runs to the first zero byte; the checks below need just the start of the
    // dump.
    const std::string bytecode = lua_tostring(L, -1);
    lua_pop(L, 1);
    ASSERT_TRUE(stdlib::is_binary_chunk(bytecode));

    const auto refused = stdlib::load_source(L, bytecode, "=dump");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().message, "attempt to load a binary chunk (mode is 't')");
    const auto syntax = stdlib::load_source(L, "x = = 1", "=named");
    ASSERT_FALSE(syntax.has_value());
    EXPECT_EQ(syntax.error().message, "named:1: unexpected symbol near '='");
    // Both failed loads hand their message back in the result and must leave nothing on the stack,
    // or repeated failures would fill it.
    EXPECT_EQ(lua_gettop(L), 0);

    // Success leaves the compiled function on the stack without running it; lua_call then replaces
    // it with its one result.
    ASSERT_TRUE(stdlib::load_source(L, "return 6 * 7", "=ok").has_value());
    ASSERT_EQ(lua_gettop(L), 1);
    lua_call(L, 0, 1);
    EXPECT_EQ(lua_tonumber(L, -1), 42);
}

TEST(StdlibLoadstring, CompilesSourceTextOnly) {
    const auto state = stdlib_test::host_like_state();
    lua_State* L = state.get();
    struct Case {
        std::string code;
        std::string want;
    };
    // The escapes pass through two parsers: C++ turns \\239 into \239, which Lua reads as one
    // byte, so \239\187\191 is the UTF-8 mark. Text that does not compile gives nil and a message,
    // while an argument of the wrong type raises an error. Without a second argument the source
    // names the chunk, and byte 255, which is not valid UTF-8, shows up in that name as the
    // replacement character.
    const Case cases[] = {
        // Exactly two results; counted through the 5.0 implicit `arg` of a vararg function.
        {"local function count(...) return arg.n end return count(loadstring('return 1'))", "2"},
        {"local f, e = loadstring('return 7') return f() .. tostring(e)", "7nil"},
        {"return loadstring('\\239\\187\\191return 8')()", "8"},
        {"return loadstring('#!shebang\\nreturn 9')()", "9"},
        {"return loadstring('#only a comment')() == nil", "true"},
        {"local ok, e = pcall(loadstring('#skip\\n\\nerror(\"boom\")', '=f')) return e", "f:3: boom"},
        {"local f, e = loadstring(string.dump(function() end)) return tostring(f) .. ' ' .. e",
         "nil attempt to load a binary chunk (mode is 't')"},
        {"local f, e = loadstring('\\239\\187\\191' .. string.dump(function() end)) return e",
         "attempt to load a binary chunk (mode is 't')"},
        {"local f, e = loadstring('x = = 1') return e", "[string \"x = = 1\"]:1: unexpected symbol near '='"},
        {"local f, e = loadstring('x = = 1', 'given') return e", "[string \"given\"]:1: unexpected symbol near '='"},
        {"local f, e = loadstring('x = = 1 --\\255') return e", "[string \"x = = 1 --\xEF\xBF\xBD\"]:1: unexpected symbol near '='"},
        {"local f, e = loadstring(12) return e", "[string \"12\"]:1: unexpected symbol near '12'"},
        {"return loadstring()", "error: bad argument #1 to `loadstring' (string expected, got no value)"},
        {"return loadstring({})", "error: bad argument #1 to `loadstring' (string expected, got table)"},
        {"return loadstring('x', {})", "error: bad argument #2 to `loadstring' (string expected, got table)"},
        {"local f = loadstring('y_from_chunk = 3') f() return y_from_chunk", "3"},
    };
    for (const Case& c : cases) EXPECT_EQ(stdlib_test::run(L, c.code), c.want) << c.code;
}

TEST(StdlibErrorHandler, StoresOnlyFunctionsAndHandsThemBack) {
    const auto state = stdlib_test::host_like_state();
    lua_State* L = state.get();
    EXPECT_FALSE(stdlib::error_handler(L));
    EXPECT_EQ(stdlib_test::run(L, "return geterrorhandler()"), "nil");
    // A refused call raises the usage text, so nil cannot be used to clear the handler.
    EXPECT_EQ(stdlib_test::run(L, "return seterrorhandler(nil)"), "error: Usage: seterrorhandler(errfunc)");
    EXPECT_EQ(stdlib_test::run(L, "return seterrorhandler()"), "error: Usage: seterrorhandler(errfunc)");
    EXPECT_EQ(stdlib_test::run(L, "return seterrorhandler('f')"), "error: Usage: seterrorhandler(errfunc)");

    EXPECT_EQ(stdlib_test::run(L,
                               "handler = function(message) error('handler broke on ' .. message, 0) end\n"
                               "seterrorhandler(handler)\n"
                               "seterrorhandler(42 == 42 and handler or nil)\n"
                               "return geterrorhandler() == handler"),
              "true");
    // A failed replacement leaves the stored handler alone.
    EXPECT_EQ(stdlib_test::run(L, "pcall(seterrorhandler, 1) return geterrorhandler() == handler"), "true");

    // The host calls the handler it finds; a handler that fails reports its own error.
    const int top = lua_gettop(L);
    // True means that the handler was pushed, hence one more stack entry. The lua_pcall below
    // consumes it with its argument and leaves the error message in their place.
    ASSERT_TRUE(stdlib::error_handler(L));
    ASSERT_EQ(lua_gettop(L), top + 1);
    lua_pushliteral(L, "x");
    ASSERT_NE(lua_pcall(L, 1, 0, 0), 0);
    EXPECT_EQ(stdlib::lua_message({lua_tostring(L, -1)}), "handler broke on x");
    lua_settop(L, top);

    // Anything but a function under the key counts as no handler.
    lua_pushliteral(L, "__quarnel_errorhandler");
    // Written straight into the registry, because seterrorhandler would refuse a string.
    // lua_rawset pops key and value, and a false answer pushes nothing, so the height is back at
    // top.
    lua_pushliteral(L, "not a function");
    lua_rawset(L, LUA_REGISTRYINDEX);
    EXPECT_FALSE(stdlib::error_handler(L));
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(stdlib_test::run(L, "return geterrorhandler()"), "nil");
}

}  // namespace
}  // namespace quarnel_ui
