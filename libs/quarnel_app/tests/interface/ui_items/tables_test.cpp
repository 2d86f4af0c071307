/*
 * Runs the system that loads the item tables over a small in-memory set of files and checks which
 * resources it leaves in the world and what it logs. Each file has a single row, so every expected
 * name or number can be traced to one cell. The tests cover all files present, one file missing,
 * and no game data at all. The loader finds its files through the WorldAssets resource, which
 * therefore has to be inserted before the system runs.
 */
#include "quarnel_app/interface/ui_items/tables.hpp"

#include <gtest/gtest.h>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/items/item_sub_classes.hpp"
#include "quarnel_app/interface/ui_auction/auction_houses.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_app::ui_items {
namespace {

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::sparse_row;

// Each cell is a column index with its value, and the column count is the width of the whole row,
// so a test names just the cells it reads back.
std::vector<uint8_t> one_row(uint32_t columns, std::vector<std::pair<size_t, quarnel_fixtures::DbcCell>> cells) {
    DbcWriter w(columns);
    w.row(sparse_row(columns, std::move(cells)));
    return w.bytes();
}

// The tables with one row each; ItemClass.dbc only when asked for.
quarnel_fixtures::MemoryChain item_tables(bool with_classes) {
    // The first cells are the keys the lookups use: class 2 with subclass 0 finds "Axe", and
    // family 9 finds "Keys". The auction row has 12, 15 and 5 side by side, so reading the wrong
    // column for the cut would show.
    std::vector<quarnel_fixtures::NamedBytes> files{
        {dbc_path("ItemSet.dbc"), one_row(45, {{0, 1u}, {1, "Battlegear"}, {10, 1001u}})},
        {dbc_path("ItemSubClass.dbc"), one_row(28, {{0, 2u}, {1, 0u}, {10, "Axe"}})},
        {dbc_path("ItemSubClassMask.dbc"), one_row(11, {{0, 2u}, {1, 3u}, {2, "Axes"}})},
        {dbc_path("AuctionHouse.dbc"), one_row(13, {{0, 1u}, {1, 12u}, {2, 15u}, {3, 5u}, {4, "Stormwind"}})},
        {dbc_path("ItemBagFamily.dbc"), one_row(10, {{0, 9u}, {1, "Keys"}})},
    };
    if (with_classes) files.emplace_back(dbc_path("ItemClass.dbc"), one_row(12, {{0, 2u}, {3, "Weapon"}}));
    return quarnel_fixtures::MemoryChain(std::move(files));
}

// Runs the loader as a registered system, the way the world calls it. A failed assertion here ends
// this helper but not the test that called it.
void load(engine::World& w) {
    const engine::SystemId id = w.register_system("load_item_dbcs", &load_item_dbcs);
    ASSERT_TRUE(w.run_system(id));
}

TEST(ItemTables, EveryTableThatLoadsIsInsertedAndLogged) {
    quarnel_fixtures::DebugLines lines;
    auto chain = item_tables(true);
    engine::World w;
    w.insert_resource(quarnel_assets::WorldAssets(chain.shared()));
    load(w);
    // The pointer is asserted before it is followed, so a table that did not load fails the test
    // instead of crashing it.
    ASSERT_NE(w.res<ItemSets>(), nullptr);
    EXPECT_EQ(w.res<ItemSets>()->catalog.set(1)->name, "Battlegear");
    ASSERT_NE(w.res<items::ItemSubClasses>(), nullptr);
    EXPECT_EQ(*w.res<items::ItemSubClasses>()->catalog.name(2, 0), "Axe");
    ASSERT_NE(w.res<ItemClasses>(), nullptr);
    EXPECT_EQ(*w.res<ItemClasses>()->catalog.name(2), "Weapon");
    ASSERT_NE(w.res<ui_auction::AuctionHouses>(), nullptr);
    EXPECT_EQ(w.res<ui_auction::AuctionHouses>()->catalog.get(1)->cut_percent, 5u);
    ASSERT_NE(w.res<ItemBagFamilies>(), nullptr);
    EXPECT_EQ(*w.res<ItemBagFamilies>()->catalog.name(9), "Keys");
    for (const char* line : {"ui_items: ItemSet.dbc loaded (1 sets)", "ui_items: ItemSubClass.dbc loaded (1 rows)",
                             "ui_items: ItemClass.dbc loaded (1 classes)", "ui_items: AuctionHouse.dbc loaded (1 houses)",
                             "ui_items: ItemBagFamily.dbc loaded (1 families)"})
        EXPECT_EQ(quarnel_fixtures::log_lines_with(line), 1u) << line;
}

TEST(ItemTables, AMissingTableLeavesOnlyItsOwnResourceOut) {
    quarnel_fixtures::DebugLines lines;
    auto chain = item_tables(false);
    engine::World w;
    w.insert_resource(quarnel_assets::WorldAssets(chain.shared()));
    load(w);
    // A null resource is how users of the table learn that it is absent; no empty catalog is put
    // in its place.
    EXPECT_EQ(w.res<ItemClasses>(), nullptr);
    EXPECT_NE(w.res<ItemSets>(), nullptr);
    EXPECT_NE(w.res<items::ItemSubClasses>(), nullptr);
    EXPECT_NE(w.res<ui_auction::AuctionHouses>(), nullptr);
    EXPECT_NE(w.res<ItemBagFamilies>(), nullptr);
    // The failure line names the table and the path that could not be read, and it must come
    // exactly once.
    EXPECT_EQ(quarnel_fixtures::log_lines_with(
                  "ui_items: ItemClass.dbc failed to load: reading DBFilesClient\\ItemClass.dbc"),
              1u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_items: ItemBagFamily.dbc loaded (1 families)"), 1u)
        << "the tables after the missing one still load";
}

TEST(ItemTables, WithoutGameDataNothingLoadsAndNothingIsSaid) {
    quarnel_fixtures::DebugLines lines;
    // No WorldAssets is inserted, which differs from a missing file: the system still runs, but it
    // logs no failure for any table.
    engine::World w;
    load(w);
    EXPECT_EQ(w.res<ItemSets>(), nullptr);
    EXPECT_EQ(w.res<items::ItemSubClasses>(), nullptr);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_items: "), 0u);
}

}  // namespace
}  // namespace quarnel_app::ui_items
