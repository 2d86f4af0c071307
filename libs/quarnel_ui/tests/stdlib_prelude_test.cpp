/*
 * Checks the global environment a script sees once the sandbox, the dialect and the prelude have
 * run in that order. Some tests look for names that must be present or absent; others call the
 * aliases, the profiling pair and the extended format. Nearly all go through stdlib_test::run, so
 * values and errors alike are compared as text. Two tests step into the build itself, one by
 * defining a global before the prelude and one by breaking a library the prelude needs.
 */
#include <string>

#include <gtest/gtest.h>

#include "stdlib_fixture.hpp"

namespace quarnel_ui {
namespace {

struct StdlibSnippet {
    const char* code;
    // Compared with the first result after tostring, or with "error: " and the message. A number
    // and a string that print alike therefore look the same, and a case that cares has to compare
    // inside Lua.
    const char* want;
};

// The cases run in order on one state, so what a case does to a global is seen by those after it.
// A mismatch is reported with its code and does not stop the rest.
void stdlib_expect_all(lua_State* L, std::initializer_list<StdlibSnippet> cases) {
    for (const StdlibSnippet& c : cases) EXPECT_EQ(stdlib_test::run(L, c.code), c.want) << c.code;
}

TEST(StdlibSandbox, ClosesTheOutsideWorldAndKeepsItsReplacements) {
    const auto state = stdlib_test::host_like_state();
    lua_State* L = state.get();
    // type gives "nil" for an undefined global without raising an error. The fixture never opens
    // debug, but it does open libraries such as io and os, so those have to be taken away again.
    for (const char* name : {"io", "os", "package", "require", "dofile", "loadfile", "load", "module", "newproxy",
                             "debug", "coroutine", "select", "print", "_VERSION"}) {
        EXPECT_EQ(stdlib_test::run(L, std::string("return type(") + name + ")"), "nil") << name;
    }
    stdlib_expect_all(L, {
        {"return type(loadstring)", "function"},
        {"return type(debugstack)", "function"},
        {"return type(string.dump)", "function"},  // kept, but its output cannot be loaded back
    });
}

TEST(StdlibPrelude, AliasesAreBoundWhenThePreludeRuns) {
    const auto state = stdlib_test::host_like_state();
    lua_State* L = state.get();
    // An alias holds the function itself, so strlen still works after string.len is set to nil.
    // The trigonometric functions count in degrees: sin(90) is 1 and atan2(1, 1) is 45. They are
    // also compared with == inside Lua, because tostring rounds and would hide a small error. In
    // ldexp(frexp(8)) both results, 0.5 and 4, are passed on, which gives 8 again.
    stdlib_expect_all(L, {
        {"return strlen('abc')", "3"},
        {"local ok, e = pcall(function() return ('abc'):len() end) return ok", "false"},
        {"return tinsert == table.insert and tremove == table.remove and getn == table.getn", "true"},
        {"return strsub('hello', 2, 3) .. strupper('a') .. strlower('B') .. strrep('x', 2)", "elAbxx"},
        {"return strfind('abc', 'b') .. strbyte('A') .. strchar(66) .. gsub('aa', 'a', 'b')", "265Bbb"},
        {"local t = {} tinsert(t, 'x') tinsert(t, 1, 'y') return t[1] .. t[2] .. getn(t)", "yx2"},
        {"return mod(7, 3)", "1"},
        {"return sin(90)", "1"},
        {"return cos(0) .. ' ' .. tan(0)", "1 0"},
        {"return atan2(1, 1)", "45"},
        {"return asin(1) .. ' ' .. acos(1) .. ' ' .. atan(1)", "90 0 45"},
        {"return sin(90) == 1 and atan2(1, 1) == 45 and deg(PI) == 180 and rad(180) == PI", "true"},
        {"return floor(2.5) + ceil(2.5) + abs(-1) + max(1, 4) + min(1, 4) + sqrt(16)", "15"},
        {"return log10(1000) .. ' ' .. exp(0) .. ' ' .. log(1)", "3 1 0"},
        {"return ldexp(frexp(8))", "8"},
        {"string.len = nil return strlen('abcd')", "4"},
        {"return getglobal('strlen') == strlen", "true"},
        {"setglobal('made_here', 5) return made_here", "5"},
        {"return GetLocale()", "enUS"},
        {"return debuginfo() == nil and debugload == debugbreak and debugprint == debugtimestamp", "true"},
    });
}

TEST(StdlibPrelude, LeavesOutTheLaterClientHelpers) {
    const auto state = stdlib_test::host_like_state();
    lua_State* L = state.get();
    // A script that tests for one of these names before defining its own would take another path
    // if the prelude supplied it.
    for (const char* name : {"wipe", "tostringall", "strsplit", "strjoin", "strconcat", "strtrim", "strmatch", "strrev",
                             "gmatch", "strlenutf8", "strcmputf8i"}) {
        EXPECT_EQ(stdlib_test::run(L, std::string("return type(") + name + ")"), "nil") << name;
    }
}

TEST(StdlibPrelude, GetLocaleReplacesAnEarlierDefinition) {
    // The fixture runs this text after the dialect and before the install, so the earlier function
    // exists when the prelude assigns its own.
    const auto state = stdlib_test::host_like_state("function GetLocale() return 'deDE' end");
    EXPECT_EQ(stdlib_test::run(state.get(), "return GetLocale()"), "enUS");
}

TEST(StdlibPrelude, AFailingPreludeFailsTheInstallWithItsPosition) {
    // Built step by step, because host_like_state expects the install to succeed. The sandbox and
    // the dialect must come first and work, so that the missing math table is what stops the
    // prelude.
    const auto state = stdlib_test::open_libraries_but_debug();
    lua_State* L = state.get();
    ASSERT_TRUE(script::stdlib::sandbox(L).has_value());
    ASSERT_TRUE(script::lua50::install(L).has_value());
    lua_pushnil(L);
    lua_setglobal(L, "math");
    const auto installed = script::stdlib::install(L, stdlib_test::fixed_clock);
    ASSERT_FALSE(installed.has_value());
    // Just the chunk name is compared, so the prelude's lines may move without breaking the test.
    EXPECT_TRUE(installed.error().message.starts_with("[quarnel stdlib]:")) << installed.error().message;
    // A failed install takes its error message off the stack.
    EXPECT_EQ(lua_gettop(L), 0);
    // The globals installed before the prelude are in place.
    EXPECT_EQ(stdlib_test::run(L, "return type(seterrorhandler) .. type(date) .. type(GetTime)"), "functionfunctionfunction");
}

TEST(StdlibPrelude, ProfilingUsesTheClockItCaptured) {
    const auto state = stdlib_test::host_like_state();
    // The order of the cases matters. The first needs a state in which debugprofilestart has not
    // run yet, and brackets the figure between two readings of GetTime. The last replaces GetTime
    // for good, so it has to come after the case that reads it.
    lua_State* L = state.get();
    // Before any start the record is 0, so the figure is the script clock in milliseconds.
    stdlib_expect_all(L, {
        {"local before = GetTime() * 1000 local v = debugprofilestop() return v >= before and v <= GetTime() * 1000",
         "true"},
        {"debugprofilestart() local v = debugprofilestop() return v >= 0 and v < 1000", "true"},
        {"GetTime = function() return -1e9 end debugprofilestart() return debugprofilestop() < 1000", "true"},
    });
}

TEST(StdlibPrelude, PositionalFormat) {
    const auto state = stdlib_test::host_like_state();
    lua_State* L = state.get();
    // The number before $ picks a value after the format, so values can be reordered, repeated or
    // left out. One format must use either numbered or sequential conversions; %% belongs to
    // neither kind. Errors count the format itself as argument 1, which is why the absent third
    // value of %3$s is reported as #4.
    stdlib_expect_all(L, {
        {"return format('%2$s %1$s', 'a', 'b')", "b a"},
        {"return string.format('%1$s-%1$s', 'x')", "x-x"},
        {"return format('%2$d|%1$5.2f', 1.5, 7)", "7| 1.50"},
        {"return format('%5.1f', 3.14159)", "  3.1"},
        {"return format('%%')", "%"},
        {"local text = format('%d%%%1$s', 5) return text", "error: t:1: cannot mix positional and sequential arguments in format string"},
        {"local text = format('%1$s %s', 'a', 'b') return text", "error: t:1: cannot mix positional and sequential arguments in format string"},
        {"local text = format('%1$', 1) return text", "error: t:1: invalid conversion in format string"},
        {"return format('%2$s', 'a', 'b', 'c')", "b"},
        {"return format('%1$q', 'a\\nb')", "\"a\\\nb\""},
        {"return format(12)", "12"},
        {"return format == string.format", "true"},
    });
    // The stock function's own errors pass through, naming the argument the pattern names.
    EXPECT_EQ(stdlib_test::run(L, "return format('%3$s', 'a')"),
              "error: t:1: bad argument #4 to 'format' (no value)");
}

// Each positional conversion writes what the stock function writes for the same conversion with
// the arguments in sequence.
TEST(StdlibPrelude, PositionalConversionsWriteWhatTheStockOnesWrite) {
    // The stock function has to be saved before the prelude runs, since string.format is the
    // extended one afterwards.
    const auto state = stdlib_test::host_like_state("stock_format = string.format");
    lua_State* L = state.get();
    struct Pair {
        const char* positional;
        const char* stock;
    };
    // The stock side lists a value once for each use, in the order of the conversions: %2$5.1f and
    // %1$-4d with 7 and 3.14159 become %5.1f and %-4d with 3.14159 and 7. Both sides are computed,
    // so the test does not depend on how the platform's C formatter writes an exponent or a
    // negative %x.
    const Pair pairs[] = {
        {"format('%2$5.1f|%1$-4d|', 7, 3.14159)", "stock_format('%5.1f|%-4d|', 3.14159, 7)"},
        {"format('%1$c%1$i %1$o %1$u %1$x %1$X', 65)", "stock_format('%c%i %o %u %x %X', 65, 65, 65, 65, 65, 65)"},
        {"format('%1$+.3e %1$E %1$g %1$G %1$#x', 1234.5)", "stock_format('%+.3e %E %g %G %#x', 1234.5, 1234.5, 1234.5, 1234.5, 1234.5)"},
        {"format('%1$x %1$d %1$05d', -3.7)", "stock_format('%x %d %05d', -3.7, -3.7, -3.7)"},
        {"format('%2$q %1$s', 'x', 'a\\0\\r\\n\"\\\\b')", "stock_format('%q %s', 'a\\0\\r\\n\"\\\\b', 'x')"},
        {"format('%1$10.3s|%1$-6s|%1$s', 'abcdef')", "stock_format('%10.3s|%-6s|%s', 'abcdef', 'abcdef', 'abcdef')"},
        {"format('%1$s|%1$.2s', string.rep('long ', 30))", "stock_format('%s|%.2s', string.rep('long ', 30), string.rep('long ', 30))"},
        {"format('100%% %1$d%%', '42')", "stock_format('100%% %d%%', '42')"},
        {"format('%1$99.99f', 1e300)", "stock_format('%99.99f', 1e300)"},
        // A zero byte ends a short text, as the C formatter reads it; a long one is taken whole.
        {"format('%1$s|%2$s', 'a\\0b', string.rep('a\\0', 50))", "stock_format('%s|%s', 'a\\0b', string.rep('a\\0', 50))"},
        {"format('%1$d %1$i', 2^53)", "stock_format('%d %i', 2^53, 2^53)"},
    };
    for (const Pair& pair : pairs) {
        EXPECT_EQ(stdlib_test::run(L, std::string("return ") + pair.positional), stdlib_test::run(L, std::string("return ") + pair.stock))
            << pair.positional;
    }
    // The stock function's rules for a broken conversion hold in the positional form too.
    stdlib_expect_all(L, {
        {"return format('%1$-+ #0-d', 1)", "error: t:1: invalid format (repeated flags)"},
        {"return format('%1$123d', 1)", "error: t:1: invalid format (width or precision too long)"},
        {"return format('%1$5y%d', 1)", "error: t:1: invalid option '%y' to 'format'"},
        {"return format('%1$p', 1)", "error: t:1: invalid option '%p' to 'format'"},
        {"return format('%0$s', 1)", "error: t:1: invalid conversion in format string"},
    });
}

// Argument errors of the dialect's table functions and of `format` read as the stock functions'
// do: at the calling line, naming the function as the caller wrote it.
TEST(StdlibPrelude, ArgumentErrorsPointAtTheCallingLine) {
    const auto state = stdlib_test::host_like_state();
    lua_State* L = state.get();
    stdlib_expect_all(L, {
        {"\nreturn string.rep(nil, 2)", "error: t:2: bad argument #1 to 'rep' (string expected, got nil)"},
        {"local t\n\nreturn table.getn(nil)", "error: t:3: bad argument #1 to 'getn' (table expected, got nil)"},
        {"\nreturn unpack(nil)", "error: t:2: bad argument #1 to 'unpack' (table expected, got nil)"},
        {"\n\nreturn string.format('%d', {})", "error: t:3: bad argument #2 to 'format' (number expected, got table)"},
        {"\nreturn format('%5.1f', 'x')", "error: t:2: bad argument #2 to 'format' (number expected, got string)"},
        {"return format('%5d')", "error: t:1: bad argument #2 to 'format' (no value)"},
        {"\nreturn format('%2$d %1$s', 'a', {})", "error: t:2: bad argument #3 to 'format' (number expected, got table)"},
        {"local f = string.format\nreturn f('%1$d', 'x')", "error: t:2: bad argument #2 to 'f' (number expected, got string)"},
        // table.insert keeps its own messages, which carry no position.
        {"\ntable.insert(nil, 1)", "error: bad argument #1 to 'insert' (table expected)"},
    });
}

}  // namespace
}  // namespace quarnel_ui
