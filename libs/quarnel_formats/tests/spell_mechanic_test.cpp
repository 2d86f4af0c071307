/*
 * Checks that the mechanic catalog keeps a row when its name can be read and leaves it out
 * otherwise, without failing the load. A missing table, in contrast, is an error.
 */
#include "quarnel_formats/spell_mechanic.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::spell_mechanic {
namespace {

TEST(SpellMechanics, RowsWithoutAReadableNameAreLeftOut) {
    quarnel_fixtures::DbcWriter w(10);
    w.row(quarnel_fixtures::sparse_row(10, {{0, 12u}, {1, "stunned"}}));
    w.row(quarnel_fixtures::sparse_row(10, {{0, 13u}, {1, ""}}));
    // The name column is written as a plain integer, which the loader then takes for a string
    // offset. It must be checked against the block before any text is read.
    w.row(quarnel_fixtures::sparse_row(10, {{0, 14u}, {1, 0xFFFFu}}));  // an offset past the block
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("SpellMechanic.dbc"), w.bytes()}});
    auto c = load_spell_mechanic_catalog(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    ASSERT_NE(c->name(12), nullptr);
    EXPECT_EQ(*c->name(12), "stunned");
    EXPECT_EQ(c->name(13), nullptr);
    EXPECT_EQ(c->name(14), nullptr);

    auto empty = quarnel_fixtures::chain_without_tables();
    auto missing = load_spell_mechanic_catalog(empty.chain());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "reading DBFilesClient\\SpellMechanic.dbc");
}

}  // namespace
}  // namespace quarnel_formats::spell_mechanic
