/*
 * Item classes and auction houses are loaded from one in-memory chain and looked up by id, then
 * both loaders run against a chain without tables to check their errors.
 */
#include "quarnel_formats/itemclass.hpp"

#include <gtest/gtest.h>

#include "quarnel_formats/auction_house.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::itemclass {
namespace {

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::sparse_row;

TEST(ItemClassesAndAuctionHouses, NamesAndPercentages) {
    quarnel_fixtures::DbcWriter classes(12);
    classes.row(sparse_row(12, {{0, 2u}, {3, "Weapon"}}));
    // The name comes from column 3 alone; the text in column 4 does not stand in for it, so
    // name(4) is null.
    classes.row(sparse_row(12, {{0, 4u}, {3, ""}, {4, "Armure"}}));
    quarnel_fixtures::DbcWriter houses(13);
    houses.row(sparse_row(13, {{0, 1u}, {1, 12u}, {2, 15u}, {3, 5u}, {4, "Stormwind"}}));
    // No name cell is set, yet the house is kept with an empty name. Columns 1 to 3 still give
    // 120, 25 and 15, so a blank name costs a house nothing but its text.
    houses.row(sparse_row(13, {{0, 7u}, {1, 120u}, {2, 25u}, {3, 15u}}));
    quarnel_fixtures::MemoryChain chain(
        {{dbc_path("ItemClass.dbc"), classes.bytes()}, {dbc_path("AuctionHouse.dbc"), houses.bytes()}});
    auto c = load_item_classes(chain.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    EXPECT_EQ(*c->name(2), "Weapon");
    EXPECT_EQ(c->name(4), nullptr);
    auto a = auction_house::load_auction_houses(chain.chain());
    ASSERT_TRUE(a) << a.error().to_string();
    EXPECT_EQ(*a->get(1), (auction_house::AuctionHouseInfo{"Stormwind", 12, 15, 5}));
    EXPECT_EQ(*a->get(7), (auction_house::AuctionHouseInfo{"", 120, 25, 15}));
    EXPECT_EQ(a->deposit_percent(7), 25u);
    EXPECT_EQ(a->cut_percent(1), 5u);
    EXPECT_EQ(a->deposit_percent(9), std::nullopt);

    auto empty = quarnel_fixtures::chain_without_tables();
    EXPECT_EQ(load_item_classes(empty.chain()).error().message(), "reading DBFilesClient\\ItemClass.dbc");
    EXPECT_EQ(auction_house::load_auction_houses(empty.chain()).error().message(),
              "reading DBFilesClient\\AuctionHouse.dbc");
}

}  // namespace
}  // namespace quarnel_formats::itemclass
