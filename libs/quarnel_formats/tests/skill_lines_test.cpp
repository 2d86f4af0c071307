/*
 * Checks how the skill line catalog is built and queried, along two routes. The load tests write
 * whole tables as bytes, put them in an in-memory chain and run the loader, so table names,
 * optional tables and error texts are covered too. The rank and row tests hand records straight to
 * SkillLineCatalog::from_tables, which lets them use short rows and values of the wrong kind. The
 * expected values of the load tests depend on the exact rows that the byte helpers write, so the
 * two must change together.
 */
#include "quarnel_formats/skill_lines.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/record_builder.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::skill_lines {
namespace {

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::loc;
using quarnel_fixtures::RecordBuilder;
using quarnel_fixtures::sparse_row;

// Holds icon 5 alone, so of the icon ids that lines() uses, 5 resolves while 0 and 99 do not.
std::vector<uint8_t> icons() {
    DbcWriter w(2);
    w.row({5u, "Interface\\Icons\\Trade_Mining"});
    return w.bytes();
}

// Each loc() cell spreads over nine columns, which is how six cells fill the 22 of the table: 3 +
// 9 + 9 + 1.
std::vector<uint8_t> lines() {
    DbcWriter w(22);
    w.row({186u, 11u, 0u, loc("Mining"), loc("Dig."), 5u});
    w.row({6u, 7u, 0u, loc("Frost"), loc(""), 0u});
    w.row({7u, 7u, 0u, loc("Fire"), loc("Burn."), 99u});
    return w.bytes();
}

// (line, spell, rank required, successor, trivial high, trivial low)
std::vector<uint8_t> abilities(std::vector<std::array<uint32_t, 6>> rows) {
    DbcWriter w(15);
    for (auto [line, spell, req, next, high, low] : rows) {
        // The spell id doubles as the record id in column 0. Column 10 holds the high value and
        // column 11 the low one, while SlaInfo lists low before high, so 50 and 25 come back as
        // 25, 50.
        w.row(sparse_row(15, {{0, spell}, {1, line}, {2, spell}, {7, req}, {8, next}, {10, high}, {11, low}}));
    }
    return w.bytes();
}

std::vector<uint8_t> race_class() {
    DbcWriter w(8);
    w.row(sparse_row(8, {{1, 186u}, {2, 0x1u}, {3, 0u}, {4, 0x020u | 0x002u}, {5, 10u}, {7, 3u}}));
    w.row(sparse_row(8, {{1, 186u}, {2, 0u}, {3, 0u}, {4, 0x400u}, {5, 1u}, {7, 4u}}));
    w.row(sparse_row(8, {{1, 6u}, {2, 0u}, {3, 1u << 7}, {4, 0x080u}}));
    return w.bytes();
}

std::vector<uint8_t> categories() {
    DbcWriter w(11);
    w.row({11u, loc("Professions"), 3u});
    // A category with an empty name gets no entry, so looking up 12 gives null although the row
    // exists.
    w.row({12u, loc(""), 4u});
    return w.bytes();
}

TEST(SkillLineCatalogLoad, ReadsLinesAbilitiesRulesAndCategories) {
    quarnel_fixtures::MemoryChain chain({{dbc_path("SpellIcon.dbc"), icons()},
                                 {dbc_path("SkillLine.dbc"), lines()},
                                 {dbc_path("SkillLineAbility.dbc"), abilities({{186, 2575, 1, 2576, 50, 25},
                                                                               {186, 2576, 50, 0, 100, 75},
                                                                               {6, 116, 0, 205, 0, 0},
                                                                               {7, 116, 0, 0, 0, 0}})},
                                 {dbc_path("SkillRaceClassInfo.dbc"), race_class()},
                                 {dbc_path("SkillLineCategory.dbc"), categories()}});
    auto c = load_skill_line_catalog(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    EXPECT_EQ(*c->line(186), (SkillLineInfo{"Mining", "Dig.", "Interface\\Icons\\Trade_Mining", 11}));
    // Icon 0 and an icon missing from SpellIcon.dbc give no icon; the texts still load.
    EXPECT_EQ(*c->line(6), (SkillLineInfo{"Frost", "", std::nullopt, 7}));
    EXPECT_EQ(*c->line(7), (SkillLineInfo{"Fire", "Burn.", std::nullopt, 7}));
    EXPECT_EQ(*c->ability(2575), (SlaInfo{186, 1, 2576, 25, 50}));
    // A spell under two lines belongs to its first record's line.
    EXPECT_EQ(c->spell_to_line(116), 6u);
    // Links are indexed both ways from the ability rows, and a successor of 0 reads as no link.
    EXPECT_EQ(c->rank_successor(2575), 2576u);
    EXPECT_EQ(c->rank_successor(2576), std::nullopt);
    EXPECT_EQ(c->previous_rank(2576), 2575u);
    EXPECT_EQ(*c->category(11), (SkillCategory{"Professions", 3}));
    EXPECT_EQ(c->category(12), nullptr);

    // Race 1 matches the first row; race 2 falls to the every-race row.
    EXPECT_EQ(c->race_class(186, 1, 4), (RaceClass{0x022, 10, 3}));
    EXPECT_TRUE(c->abandonable(186, 1, 4));
    EXPECT_FALSE(c->announces_skill_ups(186, 1, 4));
    EXPECT_TRUE(c->mono_value(186, 2, 4));
    EXPECT_FALSE(c->announces_skill_ups(186, 2, 4));
    // Race 0 and class 33 have no bit in a 32-bit mask, so they match no row, not even through a
    // mask of 0. Shifting by id - 1 without a range check would be undefined for both.
    EXPECT_EQ(c->srci_row(186, 0, 4), nullptr);
    EXPECT_EQ(c->srci_row(186, 1, 33), nullptr);
    EXPECT_EQ(c->srci_row(999, 1, 1), nullptr);
    // Class 8's row of Frost hides its spells; class 1 has no row at all.
    EXPECT_EQ(c->spell_tab(116, 1, 8), 0u);
    EXPECT_EQ(c->spell_tab(116, 1, 1), 0u);
    EXPECT_EQ(c->spell_tab(2575, 1, 1), 186u);
    EXPECT_EQ(c->spell_tab(2575, 0, 1), 186u);  // out of range: unfiltered
    EXPECT_EQ(c->spell_tab(999, 1, 1), 0u);
}

TEST(SkillLineCatalogLoad, OptionalTablesMayBeMissingRequiredOnesMayNot) {
    quarnel_fixtures::MemoryChain chain({{dbc_path("SpellIcon.dbc"), icons()},
                                 {dbc_path("SkillLine.dbc"), lines()},
                                 {dbc_path("SkillLineAbility.dbc"), abilities({{6, 116, 0, 0, 0, 0}})}});
    auto c = load_skill_line_catalog(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    EXPECT_EQ(c->spell_tab(116, 1, 8), 6u);
    EXPECT_FALSE(c->announces_skill_ups(6, 1, 8));
    EXPECT_EQ(c->category(11), nullptr);

    quarnel_fixtures::MemoryChain no_abilities({{dbc_path("SpellIcon.dbc"), icons()}, {dbc_path("SkillLine.dbc"), lines()}});
    auto r = load_skill_line_catalog(no_abilities.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "reading SkillLineAbility.dbc");
    // SpellIcon.dbc and SkillLineAbility.dbc are both absent here and the error names the icons,
    // so that failure is the one reported first.
    quarnel_fixtures::MemoryChain no_icons({{dbc_path("SkillLine.dbc"), lines()}});
    r = load_skill_line_catalog(no_icons.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "reading SpellIcon.dbc");
}

SkillLineCatalog chain_of(std::vector<std::array<uint32_t, 2>> links) {
    RecordBuilder b(15);
    for (auto [spell, next] : links) b.row({{1, RecordBuilder::u(1)}, {2, RecordBuilder::u(spell)}, {8, RecordBuilder::u(next)}});
    return SkillLineCatalog::from_tables(RecordBuilder(22).build(), b.build(), nullptr, nullptr, {});
}

TEST(SkillLineRanks, WalksAreBoundedAndPassOverGaps) {
    auto c = chain_of({{1, 2}, {2, 3}, {3, 0}});
    // Spell 2 is not known itself, yet the walk up from it finds 3. From 3, with nothing known
    // there or above, the search goes down and finds 2.
    EXPECT_EQ(c.highest_known_rank(2, {1, 3}), 3u);
    EXPECT_EQ(c.highest_known_rank(3, {2}), 2u);
    EXPECT_EQ(c.highest_known_rank(2, {}), std::nullopt);
    EXPECT_TRUE(c.higher_rank_known(1, {1, 3}));
    EXPECT_FALSE(c.higher_rank_known(3, {1, 3}));

    // 20 links: only 16 steps are followed.
    std::vector<std::array<uint32_t, 2>> long_chain;
    // The links run from 100 to 101 up to 119 to 120, so step 16 from 100 lands on 116, and 117 is
    // one step too far.
    for (uint32_t s = 100; s < 120; ++s) long_chain.push_back({s, s + 1});
    auto lc = chain_of(long_chain);
    EXPECT_TRUE(lc.higher_rank_known(100, {116}));
    EXPECT_FALSE(lc.higher_rank_known(100, {117}));
    EXPECT_EQ(lc.highest_known_rank(100, {116, 117}), 116u);

    // A spell that is its own successor ends the downward walk at once.
    auto self = chain_of({{7, 7}});
    EXPECT_EQ(self.highest_known_rank(7, {7}), 7u);
    // The upward walk follows the link back to 7 and finds it known, so 7 counts as a higher rank
    // of itself.
    EXPECT_TRUE(self.higher_rank_known(7, {7}));
}

TEST(SkillLineRanks, SharedSuccessorKeepsTheFirstSpellInFileOrder) {
    // Spells 30 and 10 both name 50; 30 comes first in the file.
    auto c = chain_of({{30, 50}, {10, 50}, {50, 0}});
    EXPECT_EQ(c.previous_rank(50), 30u);
    auto reversed = chain_of({{10, 50}, {30, 50}, {50, 0}});
    EXPECT_EQ(reversed.previous_rank(50), 10u);
}

TEST(SkillLineRows, LaterRecordFillsOnlyAMissingSuccessorAndShortRowsReadZero) {
    RecordBuilder b(15);
    b.row({{1, RecordBuilder::u(1)}, {2, RecordBuilder::u(5)}, {7, RecordBuilder::u(9)}});
    b.row({{1, RecordBuilder::u(2)}, {2, RecordBuilder::u(5)}, {7, RecordBuilder::u(1)}, {8, RecordBuilder::u(6)}});
    b.row({{1, RecordBuilder::f(3.0f)}, {2, RecordBuilder::u(8)}});  // a float line: skipped
    auto c = SkillLineCatalog::from_tables(RecordBuilder(22).build(), b.build(), nullptr, nullptr, {});
    EXPECT_EQ(*c.ability(5), (SlaInfo{1, 9, 6, 0, 0}));
    EXPECT_EQ(c.ability(8), nullptr);

    // Three columns hold the id, the line and the spell, so the successor and the other later
    // columns do not exist and must read as 0.
    RecordBuilder shorty(3);
    shorty.short_row({RecordBuilder::u(0), RecordBuilder::u(4), RecordBuilder::u(77)});
    auto s = SkillLineCatalog::from_tables(RecordBuilder(22).build(), shorty.build_short(), nullptr, nullptr, {});
    EXPECT_EQ(*s.ability(77), (SlaInfo{4, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace quarnel_formats::skill_lines
