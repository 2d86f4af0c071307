/*
 * Checks the loading of spell ranges and the rule that turns a range row into a minimum and
 * maximum distance. min_max_range takes the spell, its row, the caster's body and the target
 * bodies; it adds reach to the row's limits and treats rows with flag 1 as melee. The last test
 * covers the extra distance granted when both units move fast enough.
 */
#include "quarnel_formats/spells/ranges.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/record_builder.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::spells::ranges {
namespace {

using quarnel_fixtures::RecordBuilder;
using Pair = std::optional<std::pair<float, float>>;

TEST(SpellRanges, LoadsFloatRangesAndFlags) {
    quarnel_fixtures::DbcWriter w(22);
    w.row(quarnel_fixtures::sparse_row(22, {{0, 1u}, {1, 0.0f}, {2, 5.0f}, {3, 1u}}));
    w.row(quarnel_fixtures::sparse_row(22, {{0, 4u}, {1, 8.0f}, {2, 30.0f}}));
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("SpellRange.dbc"), w.bytes()}});
    auto c = load_spell_ranges(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    EXPECT_EQ(*c->get(1), (SpellRange{0.0f, 5.0f, 1}));
    EXPECT_EQ(*c->get(4), (SpellRange{8.0f, 30.0f, 0}));
    RecordBuilder b(22);
    b.row({{0, RecordBuilder::u(5)}, {1, RecordBuilder::u(8)}, {2, RecordBuilder::f(9.0f)}, {3, RecordBuilder::f(1.0f)}});
    // An integer minimum reads 0.0 and a float flags word 0.
    EXPECT_EQ(*SpellRangeCatalog::from_records(b.build()).get(5), (SpellRange{0.0f, 9.0f, 0}));
    auto empty = quarnel_fixtures::chain_without_tables();
    auto missing = load_spell_ranges(empty.chain());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "reading SpellRange.dbc");
}

// The defaults describe a unit that is not moving, so a plain body(reach) takes part in the reach
// rules only.
RangeBody body(float reach, uint32_t flags = 0, float first = 0, float second = 0, bool flag = false) {
    return {reach, flags, first, second, flag};
}

TEST(SpellRanges, MinMaxRangeRule) {
    SpellDisplay spell;
    const RangeBody caster = body(1.5f);
    const SpellRange thirty{0.0f, 30.0f, 0};
    const SpellRange eight{8.0f, 30.0f, 0};
    const SpellRange none{0.0f, 0.0f, 0};
    const SpellRange melee{0.0f, 0.0f, 1};
    const RangeTargets target{body(1.5f), std::nullopt};
    // Both reaches are added to the maximum, 30 + 1.5 + 1.5 = 33, but a minimum of 0 stays 0. In
    // the next line a minimum of 8 grows by the same 3.
    EXPECT_EQ(min_max_range(spell, &thirty, caster, target), (Pair{{0.0f, 33.0f}}));
    EXPECT_EQ(min_max_range(spell, &eight, caster, target), (Pair{{11.0f, 33.0f}}));
    EXPECT_EQ(min_max_range(spell, &none, caster, target), std::nullopt);
    EXPECT_EQ(min_max_range(spell, nullptr, caster, target), std::nullopt);
    // Melee adds about 1.33 to the two reaches and never goes below 5: here 4.33 is raised to 5,
    // while 3 + 3 + 1.33 in the next line stays 7.33.
    EXPECT_EQ(min_max_range(spell, &melee, caster, target), (Pair{{0.0f, 5.0f}}));
    EXPECT_EQ(min_max_range(spell, &melee, body(3.0f), {body(3.0f), std::nullopt}), (Pair{{0.0f, 7.3333335f}}));
    // Melee without a target body: the fallback's reach, else the caster's own.
    EXPECT_EQ(min_max_range(spell, &melee, body(3.0f), {std::nullopt, body(2.0f)}),
              (Pair{{0.0f, static_cast<float>(3.0 + 2.0 + 1.3333333730697632)}}));
    EXPECT_EQ(min_max_range(spell, &melee, body(3.0f), {}), (Pair{{0.0f, 7.3333335f}}));
    // Other ranges never use the fallback.
    EXPECT_EQ(min_max_range(spell, &eight, caster, {std::nullopt, body(5.0f)}), (Pair{{8.0f, 30.0f}}));
    // Next-swing spells (first attribute word) answer (0, 100) even without a row; the same bits of
    // the third word mean something else.
    spell.attributes_ex2 = 0x0400;
    EXPECT_EQ(min_max_range(spell, nullptr, caster, {}), std::nullopt);
    spell.attributes_ex2 = 0;
    spell.attributes = 0x0400;
    EXPECT_EQ(min_max_range(spell, nullptr, caster, {}), (Pair{{0.0f, 100.0f}}));
}

TEST(SpellRanges, LeewayForUnitsMovingTogether) {
    SpellDisplay spell;
    // Twice the second speed is 5, below the first speed of 7, so this unit qualifies for the
    // extra distance.
    const RangeBody runner = body(1.5f, 0x1, 7.0f, 2.5f);
    const SpellRange melee{0.0f, 0.0f, 1};
    const SpellRange thirty{0.0f, 30.0f, 0};
    // The extra 2.67 goes on top of the minimum of 5. Adding it to the raw 4.33 first would give 7
    // instead of 7.67.
    EXPECT_EQ(min_max_range(spell, &melee, runner, {runner, std::nullopt}), (Pair{{0.0f, 5.0f + 2.6666667f}}));
    EXPECT_EQ(min_max_range(spell, &thirty, runner, {runner, std::nullopt}), (Pair{{0.0f, 33.0f}}));
    RangeBody flagged = runner;
    // A spell that is not melee gets the extra distance only once a body carries this flag;
    // setting it on the target is enough.
    flagged.flag = true;
    EXPECT_EQ(min_max_range(spell, &thirty, runner, {flagged, std::nullopt}), (Pair{{0.0f, 33.0f + 2.6666667f}}));
    // Not fast enough: the second speed doubled must be below the first.
    const RangeBody walker = body(1.5f, 0x1, 5.0f, 2.5f);
    // 2.5 doubled equals the walker's 5.0, and equal is not below. One unit that fails the test is
    // enough to lose the extra distance, although the target is still a runner.
    EXPECT_EQ(min_max_range(spell, &melee, walker, {runner, std::nullopt}), (Pair{{0.0f, 5.0f}}));
}

}  // namespace
}  // namespace quarnel_formats::spells::ranges
