/*
 * Checks that spell radii load as floats, from a DBC file and from hand-built records, and that an
 * absent table is named in the error.
 */
#include "quarnel_formats/spells/radius.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/record_builder.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::spells::radius {
namespace {

using quarnel_fixtures::RecordBuilder;

TEST(SpellRadii, LoadsFloatColumnsAndReadsAnIntegerRadiusAsZero) {
    quarnel_fixtures::DbcWriter w(4);
    w.row({8u, 10.0f, 0.5f, 20.0f}).row({8u, 12.0f, 0.5f, 20.0f});
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("SpellRadius.dbc"), w.bytes()}});
    auto c = load_spell_radii(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    // Both rows have id 8, and the later one replaces the first: 12 is expected, not 10.
    EXPECT_EQ(*c->get(8), (SpellRadius{12.0f, 0.5f, 20.0f}));

    RecordBuilder b(4);
    b.row({{0, RecordBuilder::u(1)}, {1, RecordBuilder::u(30)}, {2, RecordBuilder::f(1.5f)}});
    auto hand = SpellRadiusCatalog::from_records(b.build());
    // The integer 30 in a float column is not converted; it reads 0.0, as does the column left
    // unset.
    EXPECT_EQ(*hand.get(1), (SpellRadius{0.0f, 1.5f, 0.0f}));

    auto empty = quarnel_fixtures::chain_without_tables();
    auto missing = load_spell_radii(empty.chain());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "reading SpellRadius.dbc");
}

}  // namespace
}  // namespace quarnel_formats::spells::radius
