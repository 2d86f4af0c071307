/*
 * Checks that spell durations keep their signed values on the way from table to catalog, and that
 * bad input ends in a described error. The first half goes through a DBC file in a chain, the
 * second through hand-built records.
 */
#include "quarnel_formats/spells/duration.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/record_builder.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::spells::duration {
namespace {

using quarnel_fixtures::RecordBuilder;

TEST(SpellDurations, LoadsSignedColumnsAndReadsAFloatMaximumAsZero) {
    quarnel_fixtures::DbcWriter w(4);
    w.row({21u, 30000, -100, 60000}).row({22u, 1000, 0, 5});
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("SpellDuration.dbc"), w.bytes()}});
    auto c = load_spell_durations(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    EXPECT_EQ(*c->get(21), (SpellDuration{30000, -100, 60000}));
    EXPECT_EQ(*c->get(22), (SpellDuration{1000, 0, 5}));

    RecordBuilder b(4);
    b.row({{0, RecordBuilder::f(3.0f)}});
    b.row({{0, RecordBuilder::u(4)}, {1, RecordBuilder::i(-5)}, {3, RecordBuilder::f(2.5f)}});
    auto hand = SpellDurationCatalog::from_records(b.build());
    // The row whose id is a float is dropped, which leaves only id 4.
    EXPECT_EQ(hand.size(), 1u);
    EXPECT_EQ(*hand.get(4), (SpellDuration{-5, 0, 0}));  // a float maximum reads 0

    // One column too many is refused just like one too few, even in a table without rows.
    quarnel_fixtures::DbcWriter wide(5);
    quarnel_fixtures::MemoryChain bad({{quarnel_fixtures::dbc_path("SpellDuration.dbc"), wide.bytes()}});
    auto r = load_spell_durations(bad.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(),
              "applying SpellDuration.dbc schema (field-count mismatch?): schema has 4 fields but file has 5");
    auto empty = quarnel_fixtures::chain_without_tables();
    r = load_spell_durations(empty.chain());
    ASSERT_FALSE(r);
    // message() gives only the outer context, whereas to_string() above also appends the cause.
    EXPECT_EQ(r.error().message(), "reading SpellDuration.dbc");
}

}  // namespace
}  // namespace quarnel_formats::spells::duration
