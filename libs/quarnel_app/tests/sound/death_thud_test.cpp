// Death thuds: the dry and the water kit by depth, the depth limit, and the ground and size rows
// that are missing.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "quarnel_app/sound/death_thud.hpp"
#include "libs/quarnel_app/tests/sound/sound_world.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace {

namespace thud = quarnel_app::sound::death_thud;

TEST(DeathThudKit, ByDepthGroundAndSize) {
    // The installation's table: a size-1 body on loam (sound class 1) thuds 21070, in water 21071.
    auto installed = quarnel_app_test::sound_world::sound_chain();
    auto thuds = quarnel_formats::death_thud::load_death_thud_catalog(installed->chain());
    ASSERT_TRUE(thuds) << thuds.error().to_string();
    quarnel_formats::footsteps::FootstepCatalog ground;
    // Terrain 10 leads to the sound class that has a thud row, 11 to a class without one, and 99
    // is absent from the map, so the two lookups can each fail on their own.
    ground.terrain_sound_class = {{10, 1}, {11, 2}};
    struct Case {
        const char* what;
        uint32_t size, terrain;
        // No depth means no water at all, while a negative one puts the surface below the body;
        // both choose the dry kit. An empty choice means silence, and the flag in a choice marks
        // the water kit.
        std::optional<float> depth;
        std::optional<thud::ThudChoice> choice;
    };
    const std::vector<Case> cases{
        {"on dry loam", 1, 10, std::nullopt, thud::ThudChoice{21070, false}},
        {"water below the body is dry", 1, 10, -1.0f, thud::ThudChoice{21070, false}},
        {"1.0 yard deep", 1, 10, 1.0f, thud::ThudChoice{21071, true}},
        {"2.0 yards deep still thuds", 1, 10, 2.0f, thud::ThudChoice{21071, true}},
        {"2.5 yards deep sinks silently", 1, 10, 2.5f, std::nullopt},
        {"a ground without a row", 1, 11, std::nullopt, std::nullopt},
        {"a terrain type without a sound class", 1, 99, std::nullopt, std::nullopt},
        {"a size class without a row", 2, 10, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(thud::thud_kit(*thuds, ground, c.size, c.terrain, c.depth), c.choice) << c.what;
}

TEST(DeathThudKit, LoadsAtStartUp) {
    // Emptied before the world is built, so that the single line counted below can come only from
    // this start-up and not from an earlier test in the same process.
    engine::log::clear_recent();
    quarnel_app_test::sound_world::SoundWorld sw;
    sw.frame();
    EXPECT_TRUE(sw.world().has_resource<thud::DeathThuds>());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("sound: 1 death-thud lookup rows"), 1u);
}

}  // namespace
