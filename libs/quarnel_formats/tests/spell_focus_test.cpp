/*
 * Checks the lookup of spell focus names by id, from table bytes through the loader to the
 * catalog, and the error for a missing table.
 */
#include "quarnel_formats/spell_focus.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::spell_focus {
namespace {

TEST(SpellFocusObjects, NamesByIdWithZeroAnOrdinaryId) {
    quarnel_fixtures::DbcWriter w(11);
    w.row(quarnel_fixtures::sparse_row(11, {{0, 0u}, {1, "Nothing"}}));
    // Id 3 is written again further down, and the later name, Forge, replaces this one.
    w.row(quarnel_fixtures::sparse_row(11, {{0, 3u}, {1, "Anvil"}}));
    w.row(quarnel_fixtures::sparse_row(11, {{0, 4u}, {1, ""}}));
    w.row(quarnel_fixtures::sparse_row(11, {{0, 3u}, {1, "Forge"}}));
    quarnel_fixtures::MemoryChain chain({{quarnel_fixtures::dbc_path("SpellFocusObject.dbc"), w.bytes()}});
    auto c = load_spell_focus_catalog(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    EXPECT_EQ(*c->name(0), "Nothing");
    EXPECT_EQ(*c->name(3), "Forge");
    // An empty name is treated as no name, so id 4 gives null and not an empty string.
    EXPECT_EQ(c->name(4), nullptr);

    auto empty = quarnel_fixtures::chain_without_tables();
    auto missing = load_spell_focus_catalog(empty.chain());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "reading DBFilesClient\\SpellFocusObject.dbc");
}

}  // namespace
}  // namespace quarnel_formats::spell_focus
