/*
 * Small sound tables are built in memory and put in one chain, from which three separate loaders
 * each read their own table. The checks follow which cells become values and which become none,
 * and what a lookup returns for an id without a row. A second chain without tables then checks the
 * error message of each loader.
 */
#include "quarnel_formats/item_sounds.hpp"

#include <gtest/gtest.h>

#include "quarnel_formats/material.hpp"
#include "quarnel_formats/weapon_swing.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats::item_sounds {
namespace {

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::DbcWriter;

TEST(ItemSoundTables, GroupSoundsSwingsAndMaterials) {
    DbcWriter groups(5);
    groups.row({3u, 100u, 0u, 102u, 103u});
    DbcWriter swings(4);
    // The second and third columns are the two indexes into sounds. Row 3 with first index 3 and
    // row 4 with second index 2 leave no trace in the expected catalog.
    swings.row({1u, 0u, 0u, 10u}).row({2u, 2u, 1u, 21u}).row({3u, 3u, 0u, 99u}).row({4u, 0u, 2u, 98u});
    // Repeats the index pair 2, 1, so the later 22 replaces 21.
    swings.row({5u, 2u, 1u, 22u});
    DbcWriter materials(3);
    materials.row({1u, 1u, 0u}).row({2u, 6u, 50u}).row({3u, 4u, 51u});
    quarnel_fixtures::MemoryChain chain({{dbc_path("ItemGroupSounds.dbc"), groups.bytes()},
                                 {dbc_path("WeaponSwingSounds2.dbc"), swings.bytes()},
                                 {dbc_path("Material.dbc"), materials.bytes()}});
    auto g = load_item_group_sounds(chain.chain());
    ASSERT_TRUE(g) << g.error().to_string();
    EXPECT_EQ(g->kit(3, ItemGesture::Pickup), 100u);
    // A stored 0 reads as none, the same answer as for id 4, which has no row.
    EXPECT_EQ(g->kit(3, ItemGesture::PutDown), std::nullopt);
    EXPECT_EQ(g->kit(3, ItemGesture::Use), 102u);
    EXPECT_EQ(g->kit(4, ItemGesture::Use), std::nullopt);

    auto s = weapon_swing::load_weapon_swing_catalog(chain.chain());
    ASSERT_TRUE(s) << s.error().to_string();
    weapon_swing::WeaponSwingCatalog expected;
    expected.sounds[0][0] = 10;
    expected.sounds[2][1] = 22;
    EXPECT_EQ(*s, expected);

    auto m = material::load_material_catalog(chain.chain());
    ASSERT_TRUE(m) << m.error().to_string();
    EXPECT_TRUE(m->is_metal(1));
    EXPECT_EQ(m->foley_kit(1), std::nullopt);
    EXPECT_EQ(m->armor_impact_slot(1), 0u);
    EXPECT_EQ(m->armor_impact_slot(2), 2u);
    EXPECT_EQ(m->armor_impact_slot(3), 1u);
    EXPECT_EQ(m->foley_kit(3), 51u);
    // An id without a row gets plain defaults, not metal and slot 0, rather than an error.
    EXPECT_FALSE(m->is_metal(9));
    EXPECT_EQ(m->armor_impact_slot(9), 0u);

    auto empty = quarnel_fixtures::chain_without_tables();
    EXPECT_EQ(load_item_group_sounds(empty.chain()).error().message(), "reading DBFilesClient\\ItemGroupSounds.dbc");
    EXPECT_EQ(weapon_swing::load_weapon_swing_catalog(empty.chain()).error().message(),
              "reading WeaponSwingSounds2.dbc");
    EXPECT_EQ(material::load_material_catalog(empty.chain()).error().message(), "reading Material.dbc");
}

}  // namespace
}  // namespace quarnel_formats::item_sounds
