// The engine's switch table and what every table shares: lookups of declared and undeclared names
// (what the debug check of the raw functions asks), enrolment, joining tables, and reads through a
// Switch over the seam.
#include "engine/core/switches.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace env = engine::env;
namespace switches = engine::switches;
namespace switch_table = engine::switch_table;

// Read while this file's globals are initialised, which may come before the switch list's own file:
// only constants that are initialised at compile time already hold their texts then.
const char* const g_name_at_start = switches::farclip.c_name();
const std::string_view g_help_at_start = switches::farclip.help();

TEST(Switches, ConstantsHoldTheirTextsBeforeAnyFileIsInitialised) {
    ASSERT_NE(g_name_at_start, nullptr);
    EXPECT_STREQ(g_name_at_start, "QUARNEL_FARCLIP");
    EXPECT_FALSE(g_help_at_start.empty());
    EXPECT_EQ(g_help_at_start, switches::farclip.help());
}

TEST(Switches, DeclaredNamesOfTheFamilyAndThePlatform) {
    struct Case {
        std::string_view name;
        bool declared;
    };
    const Case cases[] = {
        {"QUARNEL_FARCLIP", true},
        {"QUARNEL_BENCH_NEVER_SET_TRACE", true},  // the first of the engine's table
        {"QUARNEL_VIS_TRACE", true},              // the last
        {"QUARNEL_CULL_TRACE", true},
        {"QUARNEL_FARCLIPS", false},
        {"QUARNEL_FARCLI", false},
        {"QUARNEL_", false},
        {"QUARNEL_NOT_A_SWITCH", false},
        {"QUARNEL_LIVE_", false},  // a prefix of the instrumented runs, not a switch
        {"HOME", true},            // the platform's variables are not the program's to declare
        {"CI", true},
        {"quarnel_farclip", true},
        {"", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(env::declared(c.name), c.declared) << c.name;
        if (c.name.starts_with("QUARNEL_")) {
            EXPECT_EQ(switches::find(c.name) != nullptr, c.declared) << c.name;
        }
    }
    const env::Switch* farclip = switches::find("QUARNEL_FARCLIP");
    ASSERT_NE(farclip, nullptr);
    EXPECT_EQ(farclip->name(), "QUARNEL_FARCLIP");
    EXPECT_EQ(farclip->default_text(), switches::farclip.default_text());
    EXPECT_EQ(farclip->help(), switches::farclip.help());
}

TEST(Switches, ReadThroughTheSeamWithEachTest) {
    const env::Switch& sw = switches::msaa;
    struct Case {
        const char* what;
        std::optional<std::string> value;
        bool present, set, flag, equals_4;
    };
    const Case cases[] = {
        {"absent", std::nullopt, false, false, false, false},
        {"empty", "", true, true, false, false},
        {"zero", "0", true, true, false, false},
        {"false", "false", true, true, false, false},
        {"four", "4", true, true, true, true},
        {"four and a blank", "4 ", true, true, true, false},
        {"invalid text", "4\xff", true, false, false, false},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> vars;
        if (c.value) vars.emplace_back("QUARNEL_MSAA", *c.value);
        env::ScopedEnv scoped(vars);
        EXPECT_EQ(sw.raw(), c.value) << c.what;
        EXPECT_EQ(sw.present(), c.present) << c.what;
        EXPECT_EQ(sw.set(), c.set) << c.what;
        EXPECT_EQ(sw.var(), c.set ? c.value : std::nullopt) << c.what;
        EXPECT_EQ(sw.flag(), c.flag) << c.what;
        EXPECT_EQ(sw.equals("4"), c.equals_4) << c.what;
    }
    // A write through the seam is seen by the next read: a Switch keeps nothing.
    env::ScopedEnv scoped{{"QUARNEL_MSAA", "2"}};
    env::put("QUARNEL_MSAA", "8");
    EXPECT_EQ(sw.var(), "8");
}

#ifndef NDEBUG
TEST(SwitchesDeathTest, ReadingAnUndeclaredNameStopsADebugBuild) {
    EXPECT_DEATH((void)env::raw("QUARNEL_NOT_A_SWITCH"), "QUARNEL_NOT_A_SWITCH is read but not declared");
    EXPECT_DEATH((void)env::present("QUARNEL_NOT_A_SWITCH"), "not declared");
}
#endif

// The search by halves that find() makes, over a table of every length up to a few entries: each
// name is found, a name between two entries or past either end is not.
TEST(SwitchTable, FindsEachEntryOfASortedTable) {
    static constexpr env::Switch kTable[] = {
        {"QUARNEL_B", "off", "b."}, {"QUARNEL_D", "off", "d."}, {"QUARNEL_F", "off", "f."}, {"QUARNEL_H", "off", "h."}};
    for (std::size_t n = 0; n <= std::size(kTable); ++n) {
        const std::span<const env::Switch> table(kTable, n);
        for (const env::Switch& s : table) EXPECT_EQ(switch_table::find(table, s.name()), &s) << n << s.name();
        for (const std::string_view absent : {"QUARNEL_A", "QUARNEL_C", "QUARNEL_G", "QUARNEL_I", "QUARNEL_"})
            EXPECT_EQ(switch_table::find(table, absent), nullptr) << n << absent;
    }
}

TEST(SwitchTable, JoinMergesSortedTablesByName) {
    static constexpr env::Switch kLow[] = {{"QUARNEL_A", "a", "a."}, {"QUARNEL_CULL_TRACE", "c", "c."}};
    static constexpr env::Switch kHigh[] = {
        {"QUARNEL_B", "b", "b."}, {"QUARNEL_CULLDUMP", "d", "d."}, {"QUARNEL_Z", "z", "z."}};
    static constexpr env::Switch kAgain[] = {{"QUARNEL_B", "b2", "b2."}};
    const auto names = [](const std::vector<env::Switch>& list) {
        std::vector<std::string_view> out;
        for (const env::Switch& s : list) out.push_back(s.name());
        return out;
    };
    using Names = std::vector<std::string_view>;
    // Bytewise: 'D' sorts before '_', whichever table holds which.
    const Names merged{"QUARNEL_A", "QUARNEL_B", "QUARNEL_CULLDUMP", "QUARNEL_CULL_TRACE", "QUARNEL_Z"};
    EXPECT_EQ(names(switch_table::join({kLow, kHigh})), merged);
    EXPECT_EQ(names(switch_table::join({kHigh, kLow})), merged);
    EXPECT_EQ(names(switch_table::join({kLow, {}, kHigh})), merged);
    EXPECT_TRUE(switch_table::join({}).empty());
    // A name declared twice stays twice, side by side, for the program's check to find.
    const auto twice = switch_table::join({kLow, kHigh, kAgain});
    EXPECT_EQ(names(twice), (Names{"QUARNEL_A", "QUARNEL_B", "QUARNEL_B", "QUARNEL_CULLDUMP", "QUARNEL_CULL_TRACE",
                                   "QUARNEL_Z"}));
    // The entries are the tables' own texts.
    EXPECT_EQ(twice[0].c_name(), kLow[0].c_name());
}

TEST(SwitchTable, AnEnrolledTableDeclaresItsNames) {
    static constexpr env::Switch kTable[] = {{"QUARNEL_ENROL_PROBE_A", "off", "a."},
                                             {"QUARNEL_ENROL_PROBE_B", "off", "b."}};
    EXPECT_FALSE(env::declared("QUARNEL_ENROL_PROBE_A"));
    EXPECT_EQ(switch_table::find_enrolled("QUARNEL_ENROL_PROBE_B"), nullptr);
    // The engine's own table is enrolled by its file.
    const env::Switch* threads = switch_table::find_enrolled("QUARNEL_THREADS");
    ASSERT_NE(threads, nullptr);
    EXPECT_EQ(threads->c_name(), switches::threads.c_name());
    ASSERT_TRUE(switch_table::enrol(kTable));
    EXPECT_TRUE(env::declared("QUARNEL_ENROL_PROBE_A"));
    EXPECT_EQ(switch_table::find_enrolled("QUARNEL_ENROL_PROBE_B"), &kTable[1]);
    EXPECT_EQ(switches::find("QUARNEL_ENROL_PROBE_A"), nullptr);  // the engine's table is unchanged
    EXPECT_FALSE(env::declared("QUARNEL_ENROL_PROBE_C"));
}

}  // namespace
