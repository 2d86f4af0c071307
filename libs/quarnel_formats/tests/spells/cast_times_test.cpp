/*
 * Checks cast times from loading to the final figure for a caster. A record holds a base time, a
 * change per level and a minimum; the catalog finds it by id and the record does the arithmetic
 * itself, so the overflow test needs no table.
 */
#include "quarnel_formats/spells/cast_times.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/record_builder.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::spells::cast_times {
namespace {

using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::RecordBuilder;

TEST(SpellCastTimes, LoadsAndResolvesForTheCastersLevel) {
    DbcWriter w(4);
    w.row({1u, 3000u, -100, 1500u}).row({2u, 1000u, 0, 0u}).row({2u, 2500u, 0, 0u});
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("SpellCastTimes.dbc"), w.bytes()}});
    auto c = load_spell_cast_times(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    const SpellCastTime* t = c->get(1);
    ASSERT_NE(t, nullptr);
    // Ten levels above the base level give 3000 - 100 * 10 = 2000. At level 40 the sum is 0, so
    // the minimum of 1500 applies.
    EXPECT_EQ(t->resolved_ms(20, 10), 2000);
    EXPECT_EQ(t->resolved_ms(40, 10), 1500);
    EXPECT_EQ(c->get(2)->base_ms, 2500);
    EXPECT_EQ(c->get(3), nullptr);

    auto empty = quarnel_fixtures::chain_without_tables();
    auto missing = load_spell_cast_times(empty.chain());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "reading SpellCastTimes.dbc");
}

TEST(SpellCastTimes, ArithmeticWrapsInsteadOfOverflowing) {
    // Values from a hostile file: the product wraps as 32-bit arithmetic does, with no undefined
    // behaviour (the sanitizer build runs this).
    const SpellCastTime t{INT32_MAX, INT32_MAX, INT32_MIN};
    EXPECT_EQ(t.resolved_ms(2, 0), static_cast<int32_t>(uint32_t(INT32_MAX) * 2u + uint32_t(INT32_MAX)));
    // The level difference wraps as well: INT32_MIN - 1 becomes INT32_MAX.
    EXPECT_EQ((SpellCastTime{0, 1, INT32_MIN}).resolved_ms(INT32_MIN, 1), INT32_MAX);
}

TEST(SpellCastTimes, RowsWithoutIntegerIdAreSkippedAndWrongKindsReadZero) {
    RecordBuilder b(4);
    b.row({{0, RecordBuilder::f(1.0f)}, {1, RecordBuilder::u(5)}});
    b.row({{0, RecordBuilder::u(2)}, {1, RecordBuilder::f(5.0f)}, {3, RecordBuilder::i(-7)}});
    auto c = SpellCastTimeCatalog::from_records(b.build());
    EXPECT_EQ(c.size(), 1u);
    // The base time was stored as a float and reads as 0, while the integer -7 is kept as the
    // minimum.
    EXPECT_EQ(*c.get(2), (SpellCastTime{0, 0, -7}));
}

}  // namespace
}  // namespace quarnel_formats::spells::cast_times
