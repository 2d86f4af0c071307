/*
 * Two rows written to an in-memory table go through the catalog loader, then lookups by id and the
 * joining of suffixes to item names are checked.
 */
#include "quarnel_formats/item_random_properties.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::item_random_properties {
namespace {

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::sparse_row;

TEST(RandomProperties, SuffixesEnchantmentsAndNames) {
    quarnel_fixtures::DbcWriter w(16);
    w.row(sparse_row(16, {{0, 5u}, {1, "internal"}, {2, 11u}, {4, 13u}, {7, "of the Bear"}}));
    // Row 6 has an enchantment but a blank name, so it is dropped and size() counts row 5 alone.
    w.row(sparse_row(16, {{0, 6u}, {2, 11u}, {7, ""}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("ItemRandomProperties.dbc"), w.bytes()}});
    auto c = load_random_property_catalog(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    ASSERT_NE(c->get(5), nullptr);
    // Column 2 lands in slot 0 and column 4 in slot 2; the unset column 3 keeps its place as 0.
    EXPECT_EQ(*c->get(5), (RandomProperty{"of the Bear", {11, 0, 13, 0, 0}}));
    EXPECT_EQ(c->get(6), nullptr);
    EXPECT_EQ(c->get(-5), nullptr);
    EXPECT_EQ(c->suffixed_name("Heavy Sword", 5), "Heavy Sword of the Bear");
    EXPECT_EQ(c->suffixed_name(" Sword ", 5), " Sword  of the Bear");
    EXPECT_EQ(c->suffixed_name("Heavy Sword", -5), "Heavy Sword");
    EXPECT_EQ(c->suffixed_name("Heavy Sword", 9), "Heavy Sword");
    EXPECT_EQ(c->size(), 1u);
}

}  // namespace
}  // namespace quarnel_formats::item_random_properties
