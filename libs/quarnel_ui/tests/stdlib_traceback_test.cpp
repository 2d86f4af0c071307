/*
 * Checks the text of stack traces, first one frame at a time and then as debugstack builds it from
 * a live stack. traceback_frame gets hand-made levels, so odd sources and absent fields can be
 * tried without a Lua state. The debugstack tests define a recursive function, deep, whose
 * argument sets the height of the stack, and compare the lines that come back. The last one looks
 * at a frame that belongs to the prelude.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_ui/script/stdlib.hpp"
#include "stdlib_fixture.hpp"

namespace quarnel_ui {
namespace {

using script::stdlib::StackLevel;

// Splits a trace whose lines each end in a line feed; empty text gives no lines. An unfinished
// last line is reported as a failure and left out.
std::vector<std::string> stdlib_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t end = text.find('\n', from);
        EXPECT_NE(end, std::string::npos) << "every line ends with a line feed";
        // EXPECT_NE does not stop the function, and without this break npos + 1 would wrap to 0
        // and the loop would start over for ever.
        if (end == std::string::npos) break;
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

TEST(StdlibTracebackFrame, ShortSourcesAndDescriptions) {
    const std::string sixty(60, 'a');
    std::string long_accents;
    for (int i = 0; i < 70; ++i) long_accents += "\xC3\xA9";
    struct Case {
        StackLevel level;
        std::string want;
    };
    // A source after @ keeps its end: of 60 letters the last 52 remain behind "...". One after =
    // keeps its start, counted in characters, so 59 accented letters take 118 bytes. Other sources
    // are quoted program text, cut at the first line feed or for length. The second field stands
    // in when there is no source. An absent current line is left out, while an absent definition
    // line prints as 0.
    const std::vector<Case> cases = {
        {{"@Interface\\AddOns\\A\\a.lua", {}, 12, 3, "f", "Lua"}, "Interface\\AddOns\\A\\a.lua:12: in function `f'"},
        {{"@" + sixty, {}, 1, 1, "", "Lua"}, "..." + std::string(52, 'a') + ":1: in function <..." + std::string(52, 'a') + ":1>"},
        {{"@" + std::string(52, 'b'), {}, {}, {}, "", "main"}, std::string(52, 'b') + ": in main chunk"},
        {{"=[quarnel stdlib]", {}, 5, 3, "", "Lua"}, "[quarnel stdlib]:5: in function <[quarnel stdlib]:3>"},
        {{"=" + long_accents, {}, {}, {}, "g", "Lua"}, long_accents.substr(0, 59 * 2) + ": in function `g'"},
        {{"x = 1\ny = 2", {}, 1, 0, "", "main"}, "[string \"x = 1...\"]:1: in main chunk"},
        {{"x = 1", {}, 1, 0, "", "main"}, "[string \"x = 1\"]:1: in main chunk"},
        {{std::string(50, 'c'), {}, 2, {}, "", "Lua"},
         "[string \"" + std::string(43, 'c') + "...\"]:2: in function <[string \"" + std::string(43, 'c') + "...\"]:0>"},
        {{"=[C]", "[C]", {}, {}, "", "C"}, "[C]: ?"},
        {{"=[C]", "[C]", {}, {}, "debugstack", "C"}, "[C]: in function `debugstack'"},
        {{"=(tail call)", "(tail call)", {}, {}, "f", "tail"}, "(tail call): ?"},
        {{{}, "kept", {}, {}, "", "Lua"}, "kept: in function <kept:0>"},
        {{{}, {}, 4, {}, "", "C"}, "?:4: ?"},
    };
    for (const Case& c : cases) EXPECT_EQ(script::stdlib::traceback_frame(c.level), c.want);
}

// A chain of `deep` calls ending in debugstack with the given arguments; none of them is a tail
// call, so every level stays on the stack.
const char* const stdlib_deep_chain =
    "function deep(n, a, b, c)\n"
    "  if n == 0 then local text = debugstack(a, b, c) return text end\n"
    "  local text = deep(n - 1, a, b, c)\n"
    "  return text\n"
    "end\n";

TEST(StdlibDebugstack, CutsIntoTopAndBottomLevels) {
    const auto state = stdlib_test::host_like_state();
    lua_State* L = state.get();
    // Defines the global deep for the runs below; the chunk returns nothing, which run reports as
    // "nil".
    ASSERT_EQ(stdlib_test::run(L, stdlib_deep_chain), "nil");
    // Level 0 is debugstack, levels 1 to n + 1 the calls of deep(n) and the last one the main chunk.
    struct Case {
        int n;  // the stack has levels 0 to n + 2
        std::size_t lines;
        bool cut;
    };
    // By default the trace starts at level 1 and keeps 12 levels at the top and 10 at the bottom.
    // deep(21) has 23 such levels and is shown whole, as a cut would save no line. deep(22) has 24
    // and becomes 12 + 1 + 10 = 23 lines, so the count alone cannot tell the two apart.
    for (const Case c : {Case{38, 23, true}, Case{20, 22, false}, Case{21, 23, false}, Case{22, 23, true}}) {
        const std::string text = stdlib_test::run(L, "local text = deep(" + std::to_string(c.n) + ") return text");
        const std::vector<std::string> lines = stdlib_lines(text);
        ASSERT_EQ(lines.size(), c.lines) << text;
        for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(lines[i], i == 0 ? "t:2: in function `deep'" : "t:3: in function `deep'");
        EXPECT_EQ(lines[12] == "...", c.cut) << text;
        EXPECT_EQ(lines.back(), "t:1: in main chunk");
    }
}

TEST(StdlibDebugstack, ArgumentsPickLevelsOrKeepDefaults) {
    const auto state = stdlib_test::host_like_state();
    lua_State* L = state.get();
    ASSERT_EQ(stdlib_test::run(L, stdlib_deep_chain), "nil");
    struct Case {
        const char* args;
        const char* want;
    };
    // The arguments are the first level, the top count and the bottom count. With deep(2), levels
    // 1 to 3 are deep and level 4 is the main chunk. -1 starts at level 0, 2.7 at level 2, but
    // -1.5 and the string '0' at the default level 1. A huge bottom count just shows everything,
    // and a start beyond the stack gives empty text.
    const Case cases[] = {
        {"-1, 1, 0", "[C]: in function `debugstack'\n...\n"},
        {"0, 2, 0", "[C]: in function `debugstack'\nt:2: in function `deep'\n...\n"},
        {"-1.5, 1, 0", "t:2: in function `deep'\n...\n"},
        {"'0', 1, 0", "t:2: in function `deep'\n...\n"},
        {"2.7, 1, 0", "t:3: in function `deep'\n...\n"},
        {"1, 1, 1", "t:2: in function `deep'\n...\nt:1: in main chunk\n"},
        {"1, 0, 0", "...\n"},
        {"1, 1, 2^70", "t:2: in function `deep'\nt:3: in function `deep'\nt:3: in function `deep'\nt:1: in main chunk\n"},
        {"100", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stdlib_test::run(L, std::string("local text = deep(2, ") + c.args + ") return text"), c.want) << c.args;
    }
}

TEST(StdlibDebugstack, PreludeFunctionsShowUnderTheirChunkName) {
    const auto state = stdlib_test::host_like_state();
    lua_State* L = state.get();
    // Writing a new global calls __newindex, so inside the handler level 1 is the handler and
    // level 2 is setglobal. seen has to be a local declared beforehand: as a new global, its own
    // assignment would call the handler again.
    const std::string text = stdlib_test::run(
        L, "local seen\n"
           "setmetatable(_G, {__newindex = function() seen = debugstack(2, 1, 0) end})\n"
           "setglobal('fresh', 1)\n"
           "return seen");
    const std::vector<std::string> lines = stdlib_lines(text);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].starts_with("[quarnel stdlib]:")) << text;
    EXPECT_TRUE(lines[0].ends_with(": in function `setglobal'")) << text;
}

}  // namespace
}  // namespace quarnel_ui
