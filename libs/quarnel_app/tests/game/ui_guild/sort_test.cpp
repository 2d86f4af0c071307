// The roster order: the key stack's selection and reversal, each key's rule, the online-first rule
// while offline members are hidden, and the case-blind name order.
#include "quarnel_app/game/ui_guild/sort.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ui_guild_sort_test {
namespace {

using namespace quarnel_app::ui_guild::sort;

// Builds small rosters by hand, orders them through a SortStack and compares the resulting names,
// so an expected order reads as a list of names. Rows made here share rank 0 and level 60 unless a
// test says otherwise, which leaves the key under test to decide. Keys are put on the stack with
// select: the last one selected decides first, and the earlier ones stay below it as tie-breakers
// with the direction they had. The order of select calls is therefore part of each case, and a
// stack reused within a test carries its earlier selections along.
RosterRow member(std::string name, uint32_t rank = 0, uint32_t level = 60, bool online = true) {
    RosterRow row;
    row.name = std::move(name);
    row.rank = rank;
    row.level = level;
    row.online = online;
    return row;
}

// Built on member, so an offline row ties with a default online one on rank and level, and only
// the online state, the days or the name can part them.
RosterRow offline(std::string name, float days) {
    RosterRow row = member(std::move(name), 0, 60, false);
    row.offline_days = days;
    return row;
}

// Names stand for whole rows here, so a roster checked this way needs distinct names.
std::vector<std::string> names_of(const std::vector<RosterRow>& rows) {
    std::vector<std::string> names;
    for (const RosterRow& row : rows) names.push_back(row.name);
    return names;
}

// Takes the rows by value because order sorts in place; a test can then run the same const roster
// through several stacks.
std::vector<std::string> sorted(std::vector<RosterRow> rows, const SortStack& stack, bool show_offline = true) {
    stack.order(rows, show_offline);
    return names_of(rows);
}

TEST(GuildRosterSort, SelectMovesAKeyToTheTopAndTheTopKeyReverses) {
    SortStack stack;
    // Captures the stack by reference, so each call reads its present state. The full list is
    // compared each time, so a lost or doubled key fails as surely as a misplaced one.
    const auto keys = [&stack] {
        std::vector<std::pair<SortField, uint8_t>> out;
        for (const SortKey& key : stack.keys) out.emplace_back(key.field, key.reversed);
        return out;
    };
    using F = SortField;
    using Keys = std::vector<std::pair<SortField, uint8_t>>;
    EXPECT_EQ(keys(), (Keys{{F::Rank, 0}, {F::Level, 0}, {F::Name, 0}, {F::Zone, 0}, {F::Class, 0}, {F::Group, 0},
                            {F::Online, 0}, {F::Note, 0}}));
    // Name comes up from third place: Rank and Level each move down one, and the keys that were
    // below Name stay where they are.
    stack.select(F::Name);
    EXPECT_EQ(keys(), (Keys{{F::Name, 0}, {F::Rank, 0}, {F::Level, 0}, {F::Zone, 0}, {F::Class, 0}, {F::Group, 0},
                            {F::Online, 0}, {F::Note, 0}}));
    // Name is already on top, so only its direction flips, from 0 to 1; no key moves.
    stack.select(F::Name);
    EXPECT_EQ(keys(), (Keys{{F::Name, 1}, {F::Rank, 0}, {F::Level, 0}, {F::Zone, 0}, {F::Class, 0}, {F::Group, 0},
                            {F::Online, 0}, {F::Note, 0}}));
    // A key leaving the top keeps its direction, and keeps it when it comes back.
    stack.select(F::Rank);
    EXPECT_EQ(keys(), (Keys{{F::Rank, 0}, {F::Name, 1}, {F::Level, 0}, {F::Zone, 0}, {F::Class, 0}, {F::Group, 0},
                            {F::Online, 0}, {F::Note, 0}}));
    // Note comes from the very end and pushes Name, still reversed, down to third place, from
    // where the next call fetches it.
    stack.select(F::Note);
    stack.select(F::Name);
    EXPECT_EQ(keys(), (Keys{{F::Name, 1}, {F::Note, 0}, {F::Rank, 0}, {F::Level, 0}, {F::Zone, 0}, {F::Class, 0},
                            {F::Group, 0}, {F::Online, 0}}));
    // Selecting the top key twice more brings it back where it was.
    stack.select(F::Name);
    stack.select(F::Name);
    EXPECT_EQ(keys().front(), (std::pair{F::Name, uint8_t(1)}));
}

TEST(GuildRosterSort, ParsesKeyWordsWithoutCaseAndNamesEverythingElseName) {
    struct Case {
        std::string_view word;
        SortField field;
    };
    // The whole word has to match once case is ignored: "notes" and " rank" both become Name, so
    // neither a longer word nor a leading space is forgiven. A caller can't tell such a fallback
    // from a real "name".
    const Case cases[] = {
        {"rank", SortField::Rank},   {"LEVEL", SortField::Level}, {"Zone", SortField::Zone},
        {"class", SortField::Class}, {"group", SortField::Group}, {"oNLINE", SortField::Online},
        {"NOTE", SortField::Note},   {"name", SortField::Name},   {"notes", SortField::Name},
        {"", SortField::Name},       {"guild", SortField::Name},  {" rank", SortField::Name},
    };
    // The word is printed in quotes so that the empty one and the one with a leading space can be
    // seen in a failure.
    for (const Case& c : cases) EXPECT_EQ(parse_sort_field(c.word), c.field) << '"' << c.word << '"';
}

TEST(GuildRosterSort, DefaultStackPutsHigherRankIndicesFirstThenLowerLevels) {
    // Rank 4 leads with Young (10) before Old (60), then rank 1 with Mid (30) before Officer (60),
    // and rank 0 comes last.
    const std::vector<RosterRow> rows = {member("Master", 0, 60), member("Officer", 1, 60), member("Young", 4, 10),
                                         member("Old", 4, 60), member("Mid", 1, 30)};
    EXPECT_EQ(sorted(rows, SortStack{}), (std::vector<std::string>{"Young", "Old", "Mid", "Officer", "Master"}));
}

TEST(GuildRosterSort, NamesCompareWithoutCaseAndAPrefixFirst) {
    struct Case {
        std::string_view a, b;
        // A weak ordering, because "alice" and "Alice" tie without being the same string.
        std::weak_ordering order;
    };
    // Bytes past ASCII have to compare as unsigned: 0xC3 is above 'z' (0x7A), but as a signed char
    // it would be negative and sort below it. The last pair shares 0xC3 and is decided by 0xA4
    // against 0x84.
    const Case cases[] = {
        {"alice", "Alice", std::weak_ordering::equivalent},
        {"Al", "alice", std::weak_ordering::less},
        {"Zed", "zoe", std::weak_ordering::less},
        {"\xC3\x84rger", "zed", std::weak_ordering::greater},  // not folded: above every ASCII letter
        {"\xC3\xA4", "\xC3\x84", std::weak_ordering::greater},  // ä and Ä stay apart
    };
    for (const Case& c : cases) EXPECT_EQ(icmp(c.a, c.b), c.order) << c.a << " / " << c.b;

    SortStack stack;
    stack.select(SortField::Name);
    const std::vector<RosterRow> rows = {member("zoe"), member("alice"), member("Zed"), member("Al"), member("Bob")};
    EXPECT_EQ(sorted(rows, stack), (std::vector<std::string>{"Al", "alice", "Bob", "Zed", "zoe"}));
    stack.select(SortField::Name);
    EXPECT_EQ(sorted(rows, stack), (std::vector<std::string>{"zoe", "Zed", "Bob", "alice", "Al"}));
}

TEST(GuildRosterSort, UnnamedZonesAndClassesGoAfterNamedOnes) {
    const auto with = [](std::string name, std::string zone, std::string klass) {
        RosterRow row = member(std::move(name));
        row.zone_name = std::move(zone);
        row.class_name = std::move(klass);
        return row;
    };
    // The lower-case "ashenvale" has to come before "Barrens", which a plain byte comparison would
    // turn round.
    const std::vector<RosterRow> rows = {with("Nowhere", "", "Mage"), with("Zul", "Zul'Farrak", ""),
                                         with("Ash", "ashenvale", "Warrior"), with("Barr", "Barrens", "")};
    SortStack stack;
    stack.select(SortField::Zone);
    EXPECT_EQ(sorted(rows, stack), (std::vector<std::string>{"Ash", "Barr", "Zul", "Nowhere"}));
    stack.select(SortField::Zone);  // reversed: the unnamed zone is then first
    EXPECT_EQ(sorted(rows, stack), (std::vector<std::string>{"Nowhere", "Zul", "Barr", "Ash"}));
    // Zone drops to second place and stays reversed, which puts Zul'Farrak before Barrens further
    // down.
    stack.select(SortField::Class);
    // The classless two tie on the class and fall to the reversed zone.
    EXPECT_EQ(sorted(rows, stack), (std::vector<std::string>{"Nowhere", "Ash", "Zul", "Barr"}));
}

TEST(GuildRosterSort, HiddenOfflineMembersStayBehindTheOnlineOnesWhateverTheStack) {
    const std::vector<RosterRow> rows = {offline("Gone", 30.0f), member("Here"), offline("Away", 0.5f),
                                         member("There")};
    SortStack stack;
    stack.select(SortField::Online);
    stack.select(SortField::Online);  // reversed: offline first, the longest gone first
    // The online pair ties on the key and falls to the name, which is not reversed.
    EXPECT_EQ(sorted(rows, stack, true), (std::vector<std::string>{"Gone", "Away", "Here", "There"}));
    // Hiding offline members outranks even a reversed Online key on top. Inside the offline group
    // the stack still applies, so 30 days comes before 0.5.
    EXPECT_EQ(sorted(rows, stack, false), (std::vector<std::string>{"Here", "There", "Gone", "Away"}));
    // By name alone Away would lead the list; the online-first rule keeps it behind Here and
    // There, and the name orders each group by itself.
    stack.select(SortField::Name);
    EXPECT_EQ(sorted(rows, stack, false), (std::vector<std::string>{"Here", "There", "Away", "Gone"}));
}

TEST(GuildRosterSort, OfflineMembersOrderByTimeAwayWithOddValuesKeptInPlace) {
    SortStack stack;
    stack.select(SortField::Online);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The online row leads even over the one at -1 days, so the online state is settled before the
    // days are compared. With a plain <, NaN would tie with every number and the sort would have
    // no consistent order.
    const std::vector<RosterRow> rows = {offline("Nan", nan),     offline("Year", 365.0f), member("On"),
                                         offline("Hour", 0.04f), offline("Zero", 0.0f),   offline("Neg", -1.0f)};
    // A positive NaN sorts above every number in the total order, so it is the longest gone.
    EXPECT_EQ(sorted(rows, stack), (std::vector<std::string>{"On", "Neg", "Zero", "Hour", "Year", "Nan"}));
    // Two online rows tie on the key and fall to the next one (rank, then level).
    RosterRow high = member("High", 0, 60), low = member("Low", 0, 10);
    // Level 10 goes before level 60, while by name High would go before Low, so this can only come
    // from the level key.
    EXPECT_TRUE(stack.compare(low, high, true) < 0);
}

TEST(GuildRosterSort, GroupDecidesNothingAndNotesPutEmptyFirst) {
    const auto noted = [](std::string name, std::string note, uint32_t level) {
        RosterRow row = member(std::move(name), 0, level);
        row.public_note = std::move(note);
        return row;
    };
    const std::vector<RosterRow> rows = {noted("B", "tank", 30), noted("C", "", 20), noted("A", "Healer", 10)};
    SortStack stack;
    stack.select(SortField::Group);
    EXPECT_EQ(sorted(rows, stack), (std::vector<std::string>{"A", "C", "B"}));  // by level, as without it
    // An empty note goes first, the opposite of an empty zone or class; then Healer comes before
    // tank.
    stack.select(SortField::Note);
    EXPECT_EQ(sorted(rows, stack), (std::vector<std::string>{"C", "A", "B"}));
    // Notes differing only in case tie; the name decides.
    EXPECT_TRUE(stack.compare(noted("X", "same", 1), noted("Y", "SAME", 1), true) < 0);
    // The same notes with the names exchanged: the sign has to flip, which shows that the case of
    // the notes had no say.
    EXPECT_TRUE(stack.compare(noted("Y", "same", 1), noted("X", "SAME", 1), true) > 0);
}

TEST(GuildRosterSort, CompareIsAStrictWeakOrderOverAMixedRoster) {
    // Every pair of a mixed roster answers antisymmetrically under several stacks, so the unstable
    // sort has a consistent order to find.
    std::vector<RosterRow> rows;
    const char* zones[] = {"", "Barrens", "barrens", "Zul'Farrak"};
    const char* classes[] = {"", "Mage", "mage", "Warrior"};
    // The short cycles make ties on purpose: names repeat every seven rows, and "m" and "M"
    // compare equal without case.
    for (uint32_t i = 0; i < 48; ++i) {
        RosterRow row = i % 3 == 0 ? offline("m" + std::to_string(i % 7), float(i % 5)) : member("M" + std::to_string(i % 7));
        row.rank = i % 4;
        row.level = 10 * (i % 3);
        row.zone_name = zones[i % 4];
        // Dividing by 4 first lets the class change only after a full round of zones, so all 16
        // zone and class pairs occur.
        row.class_name = classes[(i / 4) % 4];
        row.public_note = i % 2 ? "x" : "";
        rows.push_back(row);
    }
    SortStack stack;
    // Class is listed twice so that it also runs reversed. The stack isn't reset between rounds,
    // so each round adds to the one before.
    for (const SortField field : {SortField::Zone, SortField::Class, SortField::Class, SortField::Online,
                                  SortField::Note, SortField::Name}) {
        stack.select(field);
        for (const bool show : {false, true}) {
            // Each row also meets itself, where only a tie satisfies the check. 0 <=> x swaps less
            // and greater and leaves a tie alone.
            for (const RosterRow& a : rows)
                for (const RosterRow& b : rows) ASSERT_EQ(stack.compare(a, b, show), 0 <=> stack.compare(b, a, show));
            std::vector<RosterRow> copy = rows;
            stack.order(copy, show);
            // Only a row that sorts before its predecessor fails; tied rows may stand in either
            // order, as an unstable sort leaves them.
            EXPECT_TRUE(std::is_sorted(copy.begin(), copy.end(), [&](const RosterRow& a, const RosterRow& b) {
                return stack.compare(a, b, show) < 0;
            }));
        }
    }
}

}  // namespace
}  // namespace ui_guild_sort_test
