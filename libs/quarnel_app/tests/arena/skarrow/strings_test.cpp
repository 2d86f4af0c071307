// The arena's global strings: which lines are simple assignments and what their escapes give, the
// line splitting of a whole file, the order of the two files, and the load without an installation.
#include "quarnel_app/arena/skarrow/strings.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/env.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::skarrow {
namespace {

using quarnel_fixtures::text_bytes;
using strings::Pair;

// Text goes from one line to a Pair, from a whole file to a list of pairs, and from a chain of
// archives to a Strings table, and each stage is tested with input of its own. The two paths name
// the files inside the archives that MemoryChain or the fixture installation supplies. The load
// system finds its folder through QUARNEL_DATA and leaves the table as a resource in the world.
// Looking up an unknown key gives an empty optional.
constexpr std::string_view kGlobal = "Interface\\FrameXML\\GlobalStrings.lua";
constexpr std::string_view kGlue = "Interface\\GlueXML\\GlueStrings.lua";

TEST(SkarrowStrings, LinesThatAreSimpleAssignmentsStoreTheirUnescapedText) {
    struct Case {
        std::string_view line;
        std::optional<Pair> want;
    };
    // Keys here are capital letters and underscores; a digit or a small letter refuses the line. A
    // decimal escape takes at most three digits, so \0671 is \067, a C, and then a plain 1. \300
    // gives 300 - 256 = 44, a comma. Bytes that are no UTF-8 become the replacement character EF
    // BF BD. A zero byte stays in the text, which is why that row states its length.
    const std::vector<Case> cases = {
        {R"(SPELL_RANGE = "%s yd range";)", Pair{"SPELL_RANGE", "%s yd range"}},
        {"  \tA_B=\"x\"  ", Pair{"A_B", "x"}},
        {R"(SAY = "He said \"hi\"";  -- a comment)", Pair{"SAY", "He said \"hi\""}},
        {R"(SAY = "x" -- no semicolon)", Pair{"SAY", "x"}},
        {R"(EMPTY = "";)", Pair{"EMPTY", ""}},
        {R"(NUM = "\65\066\0671";)", Pair{"NUM", "ABC1"}},
        {R"(ESC = "\a\b\f\n\r\t\v\\\q";)", Pair{"ESC", "\a\b\f\n\r\t\v\\q"}},
        {R"(TAIL = "a\";)", std::nullopt},  // the escaped quote leaves the text unclosed
        {"TAIL = \"ab\\", std::nullopt},
        {R"(ZERO = "a\0b";)", Pair{"ZERO", std::string("a\0b", 3)}},
        {R"(EDGE = "\255";)", Pair{"EDGE", "\xEF\xBF\xBD"}},  // a lone byte 255 is no UTF-8
        // A decimal escape above 255 wraps to its value modulo 256; 999 is the lone byte 231.
        {R"(WRAP = "a\300b";)", Pair{"WRAP", "a,b"}},
        {R"(WRAP = "\999";)", Pair{"WRAP", "\xEF\xBF\xBD"}},
        {R"(CAT = "a" .. "b";)", std::nullopt},
        {R"(TWO = "a"; OTHER = "b")", std::nullopt},
        {R"(STRAY = "a";x)", std::nullopt},
        {R"(SINGLE = 'a';)", std::nullopt},
        {R"(OPEN = "never closed;)", std::nullopt},
        {R"(BARE = ";)", std::nullopt},
        {R"(NUMBER = 5;)", std::nullopt},
        {R"(Mixed_Case = "a";)", std::nullopt},
        {R"(KEY2 = "a";)", std::nullopt},
        {R"( = "a";)", std::nullopt},
        {R"(--KEY = "a";)", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {R"(NOEQ "a")", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(strings::parse_line(c.line), c.want) << c.line;
}

TEST(SkarrowStrings, AFileSplitsAtLineFeedsAndALaterKeyWins) {
    const auto pairs = strings::parse("A = \"1\"\r\n-- B = \"x\"\nBAD = 'x'\nA = \"2\"\r\nC = \"\xff\"");
    // Both pairs for A come back in file order, which has to be kept for the later one to win.
    // Refused lines are skipped without ending the read, and the last line needs no line feed.
    EXPECT_EQ(pairs, (std::vector<Pair>{{"A", "1"}, {"A", "2"}, {"C", "\xEF\xBF\xBD"}}));
}

TEST(SkarrowStrings, TheGlueFileOverridesTheGlobalOneAndAMissingFileIsSkipped) {
    quarnel_fixtures::MemoryChain both;
    both.archive("interface.MPQ", {{std::string(kGlobal), text_bytes("SHARED = \"global\"\nONLY_GLOBAL = \"g\"\n")},
                                   {std::string(kGlue), text_bytes("SHARED = \"glue\"\n")}});
    const Strings s = strings::read(both.chain());
    // SHARED stands in both files, so the glue file has to be applied after the global one.
    EXPECT_EQ(s.line("SHARED"), "glue");
    EXPECT_EQ(s.line("ONLY_GLOBAL"), "g");
    // Keys are matched with their case.
    EXPECT_EQ(s.line("shared"), std::nullopt);

    quarnel_fixtures::MemoryChain glue_only;
    glue_only.archive("interface.MPQ", {{std::string(kGlue), text_bytes("SPELL_RANGE = \"%s yd\"")}});
    const Strings g = strings::read(glue_only.chain());
    const quarnel_ui::strings::Arg arg{"30"};
    // The argument takes the place of %s. An unknown key gives no value, even when arguments are
    // passed.
    EXPECT_EQ(g.filled("SPELL_RANGE", std::span(&arg, 1)), "30 yd");
    EXPECT_EQ(g.filled("SPELL_RECAST_TIME_SEC", std::span(&arg, 1)), std::nullopt);
}

// Runs load in a world of its own, so no table is left over from an earlier case. The table is
// copied out because the world and its resource end with this function.
Strings run_load() {
    engine::World w;
    const auto id = w.register_system("load", &strings::load);
    EXPECT_TRUE(w.run_system(id));
    const auto* s = w.res<Strings>();
    EXPECT_TRUE(s);
    return s ? *s : Strings{};
}

TEST(SkarrowStrings, LoadReadsTheInstallationAndInsertsAnEmptyTableWithoutOne) {
    quarnel_fixtures::MemoryChain chain;
    chain.archive("interface.MPQ", {{std::string(kGlobal), text_bytes("HONOR_HIGHEST_RANK = \"Top\"\n")}});
    {
        // The chain is declared outside this block because its folder must still exist while load
        // reads it.
        const engine::env::ScopedEnv env{{"QUARNEL_DATA", chain.folder().string()}};
        EXPECT_EQ(run_load().line("HONOR_HIGHEST_RANK"), "Top");
    }
    {
        const engine::env::ScopedEnv env{{"QUARNEL_DATA", ""}};
        const Strings none = run_load();
        EXPECT_TRUE(none.map.empty());
        const quarnel_ui::strings::Arg arg{"1"};
        EXPECT_EQ(none.filled("HONOR_HIGHEST_RANK", std::span(&arg, 1)), std::nullopt);
    }
    {
        // A folder whose archive cannot be mounted.
        quarnel_fixtures::MemoryChain broken;
        // Three bytes are too few for an archive header, so opening fails. load still has to
        // insert a table, or the check in run_load would fail.
        broken.raw_file("interface.MPQ", {1, 2, 3});
        const engine::env::ScopedEnv env{{"QUARNEL_DATA", broken.folder().string()}};
        EXPECT_TRUE(run_load().map.empty());
    }
}

TEST(SkarrowStrings, TheFixtureInstallationWordsEveryPhraseTheTooltipsQuote) {
    // Declared before the chain, so the folder is destroyed after the chain that was opened from
    // it.
    quarnel_app_test::TempDir folder;
    ASSERT_TRUE(quarnel_fixtures::installation::write_installation(folder.path()));
    auto chain = quarnel_formats::chain::Chain::open(folder.path());
    // An error has to stop the test here, because the chain is dereferenced next.
    ASSERT_TRUE(chain) << chain.error().to_string();
    const Strings s = strings::read(*chain);
    const quarnel_ui::strings::Arg arg{"12"};
    // The same argument fills three patterns; a key missing from the fixture would give an empty
    // optional and fail the comparison.
    EXPECT_EQ(s.filled("SPELL_RANGE", std::span(&arg, 1)), "12 yd range");
    EXPECT_EQ(s.filled("SPELL_RECAST_TIME_SEC", std::span(&arg, 1)), "12 sec cooldown");
    EXPECT_EQ(s.filled("INT_SPELL_DURATION_SEC", std::span(&arg, 1)), "12 sec");
    EXPECT_EQ(s.line("TOOLTIP_TALENT_NEXT_RANK"), "Next rank:");
    EXPECT_EQ(s.line("HONOR_HIGHEST_RANK"), "Highest rank");
    // The glue file's keys are read as well.
    EXPECT_EQ(s.line("OKAY"), "Okay");
}

}  // namespace
}  // namespace quarnel_app::skarrow
