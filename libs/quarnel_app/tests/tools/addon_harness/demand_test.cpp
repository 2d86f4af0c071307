/*
 * Checks how lists of findings from many addon reports are turned into ranked tables and
 * searchable rows. The tests fill reports by hand and hand them over as a vector, which holds
 * copies, so a report must be complete before its vector is built. The ranking functions return a
 * Demand, pairs of a text and the number of addons that have it. The searching functions return
 * Rows, pairs of an addon name with a tag and the matching line as it was written.
 */
#include "quarnel_app/tools/addon_harness/demand.hpp"

#include <gtest/gtest.h>

namespace quarnel_app::addon_harness {
namespace {

// Whatever is not set afterwards keeps its default. The tests below count on empty lists and on
// loaded being false.
AddonReport named(std::string name) {
    AddonReport r;
    r.name = std::move(name);
    return r;
}

TEST(HarnessDemand, RanksByAddonCountThenByteWiseName) {
    auto a = named("A"), b = named("B"), c = named("C");
    // The names are out of order on purpose. "Alpha" occurs in two reports and "alpha" in one, and
    // they stay separate entries because case matters.
    a.missing_calls = {"Zeta", "beta", "Alpha"};
    b.missing_calls = {"beta", "Alpha"};
    c.missing_calls = {"alpha"};
    const std::vector reports{a, b, c};
    // Equal counts keep byte-wise order: an uppercase initial before any lowercase one.
    EXPECT_EQ(demand(reports), (Demand{{"Alpha", 2}, {"beta", 2}, {"Zeta", 1}, {"alpha", 1}}));
    // Each table counts its own list.
    a.missing_inherits = {"T"};
    b.kind_methods_missing = {"Button:X (on Frame)"};
    // The earlier vector still holds the old copies of a and b, so the new lists need a new
    // vector.
    const std::vector again{a, b};
    EXPECT_EQ(inherits_demand(again), (Demand{{"T", 1}}));
    EXPECT_EQ(kind_method_demand(again), (Demand{{"Button:X (on Frame)", 1}}));
    // Both reports still have missing calls, but these do not leak into the table counts.
    EXPECT_TRUE(table_demand(again).empty());
    EXPECT_TRUE(demand(std::span<const AddonReport>{}).empty());
}

// The number of kinds outranks the number of addons: M3 names one kind and leads with a count of
// 1, ahead of M2 with two kinds and a count of 2. The "missing on" entries follow the "only on"
// ones although they name a single kind. Between M1 and M4 the count decides, 3 before 1.
TEST(HarnessDemand, AmbiguousTableNamesTheFewestKindsFirst) {
    auto a = named("A"), b = named("B"), c = named("C");
    a.ambiguous_methods = {"M1 (missing on Slider)", "M2 (only on Frame, Button)", "M3 (only on Frame)"};
    b.ambiguous_methods = {"M1 (missing on Slider)", "M2 (only on Frame, Button)", "M4 (missing on Model)"};
    c.ambiguous_methods = {"M1 (missing on Slider)"};
    const std::vector reports{a, b, c};
    EXPECT_EQ(ambiguous_method_demand(reports), (Demand{{"M3 (only on Frame)", 1},
                                                         {"M2 (only on Frame, Button)", 2},
                                                         {"M1 (missing on Slider)", 3},
                                                         {"M4 (missing on Model)", 1}}));
}

// The needle matches as a substring, so "SetFoo" also finds "SetFooBar", while "Button:Other" is
// left out. Rows stay grouped by report, and for A the by-kind list comes before the missing one,
// whatever order the fields were filled in.
TEST(HarnessDemand, MethodRowsKeepListOrderWithinEachReport) {
    auto a = named("A"), b = named("B");
    a.missing_methods = {"SetFoo"};
    a.kind_methods_missing = {"Button:SetFoo (on no kind)", "Button:Other (on no kind)"};
    a.feature_tested_methods = {"SetFooBar"};
    b.ambiguous_methods = {"SetFoo (only on Frame)"};
    const std::vector reports{a, b};
    EXPECT_EQ(method_rows_matching(reports, "SetFoo"), (Rows{{"A [by-kind]", "Button:SetFoo (on no kind)"},
                                                             {"A [missing]", "SetFoo"},
                                                             {"A [feature-tested]", "SetFooBar"},
                                                             {"B [ambiguous]", "SetFoo (only on Frame)"}}));
    EXPECT_TRUE(method_rows_matching(reports, "setfoo").empty());  // case-sensitive
}

TEST(HarnessDemand, BlockedByTagsEachErrorWithItsStage) {
    auto down = named("Down"), up = named("Up");
    down.load_errors = {"Down.lua: boom", "Down.xml: boom"};
    down.probe_errors = {"boom in probe"};
    // This flag changes the tag of the first load error: an addon that did not load gets a plain
    // "[load]", while one that loaded gets "[load #1]".
    up.loaded = true;
    up.load_errors = {"Up.lua: boom"};
    up.session_errors = {"boom at login", "boom again"};
    up.used.errors = {"boom on click"};
    const std::vector reports{down, up};
    // The numbers are positions in the report's list, counted from 1. The first session error goes
    // without a number, but the first probe error has one.
    EXPECT_EQ(blocked_by(reports, "boom"), (Rows{{"Down [load]", "Down.lua: boom"},
                                                 {"Down [load #2]", "Down.xml: boom"},
                                                 {"Down [probe #1]", "boom in probe"},
                                                 {"Up [load #1]", "Up.lua: boom"},
                                                 {"Up [session]", "boom at login"},
                                                 {"Up [session #2]", "boom again"},
                                                 {"Up [used]", "boom on click"}}));
    // A needle found only in the normalised form selects the error, which stays as written.
    auto quoted = named("Q");
    // Normalising turns the quoted name into 'X', so the needle below matches that form and not
    // this text, which has double quotes around Bar.
    quoted.load_errors = {"Q.lua:3: attempt to index global \"Bar\" (a nil value)"};
    const std::vector one{quoted};
    EXPECT_EQ(blocked_by(one, "global 'X'"), (Rows{{"Q [load]", quoted.load_errors.front()}}));
}

TEST(HarnessDemand, BlockersCountTheFirstLoadErrorOfAddonsThatDidNotLoad) {
    auto a = named("A"), b = named("B"), c = named("C"), d = named("D");
    // Normalising drops the file and line and replaces the name, so this error and the one of B
    // become the same text and count 2. The entry "second" is not counted.
    a.load_errors = {"A.lua:1: attempt to call global 'Foo' (a nil value)", "second"};
    b.load_errors = {"B.lua:9: attempt to call global 'Bar' (a nil value)"};
    c.loaded = true;
    c.load_errors = {"C.lua:1: attempt to call global 'Baz' (a nil value)"};
    // C is left out because it loaded despite its error, and D because it has no load error to
    // count.
    const std::vector reports{a, b, c, d};
    EXPECT_EQ(blockers(reports), (Demand{{"attempt to call global 'X' (a nil value)", 2}}));
    EXPECT_EQ(normalise("x \"y\""), normalise_error("x \"y\""));
}

}  // namespace
}  // namespace quarnel_app::addon_harness
