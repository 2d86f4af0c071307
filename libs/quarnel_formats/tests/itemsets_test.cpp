/*
 * Item sets are written as sparse rows, loaded from an in-memory chain and compared field by
 * field, with a failed load at the end.
 */
#include "quarnel_formats/itemsets.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::itemsets {
namespace {

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::sparse_row;

TEST(ItemSets, ItemsBonusesAndRequiredSkill) {
    quarnel_fixtures::DbcWriter w(45);
    // Items start at column 10 and zeros are skipped. Bonus spells start at column 27 with their
    // thresholds eight columns on: 27 pairs with 35 as {3, 500}, 28 with 36 as {0, 501}, and 30 is
    // dropped because its spell is 0.
    w.row(sparse_row(45, {{0, 1u}, {1, "Battlegear of Might"}, {10, 0u}, {11, 1001u}, {12, 0u}, {13, 1002u},
                          {27, 500u}, {35, 3u}, {28, 501u}, {36, 0u}, {30, 0u}, {38, 5u}, {43, 164u}, {44, 300u}}));
    // A blank name drops the whole set, although it lists item 5.
    w.row(sparse_row(45, {{0, 2u}, {1, ""}, {10, 5u}}));
    w.row(sparse_row(45, {{0, 3u}, {1, "First"}}));
    w.row(sparse_row(45, {{0, 3u}, {1, "Second"}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("ItemSet.dbc"), w.bytes()}});
    auto c = load_item_sets(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    const ItemSetInfo* s = c->set(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(*s, (ItemSetInfo{"Battlegear of Might", {1001, 1002}, {{3, 500}, {0, 501}}, 164, 300}));
    EXPECT_EQ(c->set(2), nullptr);
    EXPECT_EQ(c->set(3)->name, "Second");

    auto empty = quarnel_fixtures::chain_without_tables();
    auto r = load_item_sets(empty.chain());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), "reading DBFilesClient\\ItemSet.dbc");
}

}  // namespace
}  // namespace quarnel_formats::itemsets
