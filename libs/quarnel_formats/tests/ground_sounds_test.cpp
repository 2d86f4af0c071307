// Footsteps, footprints, death thuds and camera shakes.
#include <gtest/gtest.h>

#include "quarnel_formats/ground_sounds.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcWriter;
using namespace quarnel_formats;

TEST(GroundSounds, FootstepsFootprintsThudsAndShakes) {
    DbcWriter ground(7);
    // The last column leads to a terrain type, here 10 and then 11.
    ground.row({1, 0, 0, 0, 0, 0, 10});
    ground.row({2, 0, 0, 0, 0, 0, 11});
    DbcWriter terrain(6);
    // Column 4 is the sound class and column 5 holds flags. Bit 0 decides footprints: 0x3 has it
    // and 0x2 does not.
    terrain.row({10, "Grass", 0, 0, 4, 0x3});
    terrain.row({11, "Stone", 0, 0, 5, 0x2});
    DbcWriter lookup(5);
    lookup.row({0, 7, 4, 100, 101});
    lookup.row({0, 7, 5, 0, 0});
    DbcWriter prints(2);
    prints.row({1, "Footprint.blp"});
    // A row with an empty path is left out, so one texture remains.
    prints.row({2, ""});
    DbcWriter sounds(1);
    // The repeated 5 collapses, because the result is a set.
    for (uint32_t v : {5u, 3u, 5u}) sounds.row({v});
    DbcWriter thuds(5);
    // After the id come the size class, the sound class and two kits. Size class 2 appears twice,
    // with different sound classes, so both columns are needed to find a row.
    thuds.row({1, 2, 4, 7, 0});
    thuds.row({2, 0, 4, 1, 2});
    thuds.row({3, 2, 5, 1, 2});
    thuds.row({4, 1, 4, 1, 2});
    DbcWriter shakes(8);
    shakes.row({1, 2, 3, 1.5f, 2.0f, 0.5f, 0.0f, 1.0f});
    DbcWriter groups(4);
    groups.row({9, 1, 0, 0});
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\GroundEffectTexture.dbc", ground.bytes()},
                                {"DBFilesClient\\TerrainType.dbc", terrain.bytes()},
                                {"DBFilesClient\\FootstepTerrainLookup.dbc", lookup.bytes()},
                                {"DBFilesClient\\FootprintTextures.dbc", prints.bytes()},
                                {"DBFilesClient\\TerrainTypeSounds.dbc", sounds.bytes()},
                                {"DBFilesClient\\DeathThudLookups.dbc", thuds.bytes()},
                                {"DBFilesClient\\CameraShakes.dbc", shakes.bytes()},
                                {"DBFilesClient\\SpellEffectCameraShakes.dbc", groups.bytes()}});
    auto steps = footsteps::load_footstep_catalog(data.chain());
    ASSERT_TRUE(steps) << steps.error().to_string();
    // Ground effect 1 leads to terrain 10, which has sound class 4, and footstep 7 with class 4
    // holds kits 100 and 101.
    EXPECT_EQ(steps->resolve(7, 1), (footsteps::KitPair{100, 101}));
    EXPECT_EQ(steps->resolve(7, 2), (footsteps::KitPair{0, 0}));  // zeros passed on
    EXPECT_EQ(steps->resolve(7, std::nullopt), std::nullopt);
    // No lookup row mentions footstep 8, so there is no pair at all, unlike the pair of zeros
    // above.
    EXPECT_EQ(steps->resolve(8, 1), std::nullopt);
    EXPECT_TRUE(steps->leaves_footprints(1));
    EXPECT_FALSE(steps->leaves_footprints(2));
    EXPECT_FALSE(steps->leaves_footprints(std::nullopt));
    // An unknown terrain id counts as leaving no footprints; it is not an error.
    EXPECT_FALSE(steps->terrain_leaves_footprints(99));
    EXPECT_EQ(steps->sound_class_of(11), 5u);

    auto textures = footsteps::load_footprint_textures(data.chain());
    ASSERT_TRUE(textures);
    EXPECT_EQ(textures->size(), 1u);
    EXPECT_EQ(textures->at(1), "Footprint.blp");

    auto thud = death_thud::load_death_thud_catalog(data.chain());
    ASSERT_TRUE(thud);
    EXPECT_EQ(thud->kit(2, 4, false), 7u);
    // The second kit is stored as 0. Asking for it alone gives no value, while resolve passes the
    // zero through in its pair.
    EXPECT_EQ(thud->kit(2, 4, true), std::nullopt);
    EXPECT_EQ(thud->resolve(2, 4), (footsteps::KitPair{7, 0}));
    EXPECT_EQ(thud->size_classes(), (std::set<uint32_t>{0, 1, 2}));
    EXPECT_EQ(thud->terrain_sounds, (std::set<uint32_t>{3, 5}));

    auto cam = camera_shakes::load_camera_shakes(data.chain());
    ASSERT_TRUE(cam);
    EXPECT_FLOAT_EQ(cam->get(1)->amplitude, 1.5f);
    EXPECT_EQ(cam->group(9)->shake_ids[0], 1u);
    camera_shakes::CameraShake replaced{1, 0, 0, 9.0f};
    // The new row takes the place of the one with the same id, so the amplitude goes from 1.5 to
    // 9. A group with an unused id is simply added.
    EXPECT_FLOAT_EQ(cam->with_row(replaced).get(1)->amplitude, 9.0f);
    EXPECT_TRUE(cam->with_group({4, {1, 1, 1}}).group(4));

    quarnel_fixtures::MemoryChain empty({{"x", quarnel_fixtures::text_bytes("x")}});
    // Each of these loaders reads several tables; with none present, the error names the table
    // shown here.
    EXPECT_EQ(footsteps::load_footstep_catalog(empty.chain()).error().message(), "reading GroundEffectTexture.dbc");
    EXPECT_EQ(camera_shakes::load_camera_shakes(empty.chain()).error().message(),
              "reading DBFilesClient\\CameraShakes.dbc");
}

}  // namespace
