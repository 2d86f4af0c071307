// Death thuds: the dry and the water kit by depth, the depth limit, and the ground and size rows
// that are missing.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "quarnel_app/game/sound/death_thud.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/sound/ground_world.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_sound_death_thud_test_file {

namespace {

namespace thud = quarnel_app::sound::death_thud;

// Calls thud_kit directly with no world, so each row below changes one input and pins the result.
// An empty result means that no thud is played.
TEST(DeathThudKit, ByDepthGroundAndSize) {
    // The installation's table: a size-1 body on loam (sound class 1) thuds 21070, in water 21071.
    auto installed = quarnel_app_test::sound_world::sound_chain();
    auto thuds = quarnel_formats::death_thud::load_death_thud_catalog(installed->chain());
    // ASSERT stops the test here, because the loop below dereferences the catalog.
    ASSERT_TRUE(thuds) << thuds.error().to_string();
    quarnel_formats::footsteps::FootstepCatalog ground;
    // Terrain type 10 has sound class 1 and type 11 has class 2. Type 99 is left out on purpose,
    // so its case fails at this map, while type 11 passes it and fails at the thud table.
    ground.terrain_sound_class = {{10, 1}, {11, 2}};
    struct Case {
        const char* what;
        uint32_t size, terrain;
        std::optional<float> depth;
        std::optional<thud::ThudChoice> choice;
    };
    // The depth limit is inclusive at 2.0: that row still gives 21071, and 2.5 gives nothing. A
    // negative depth counts as dry, the same as no depth at all.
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
    // Cleared before the world is built, so that the count of exactly one line below cannot
    // include a load logged by an earlier test.
    engine::log::clear_recent();
    quarnel_app_test::sound_world::SoundWorld sw;
    sw.frame();
    EXPECT_TRUE(sw.world().has_resource<thud::DeathThuds>());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("sound: 1 death-thud lookup rows"), 1u);
}

// Follows the same choice through a running world: an animation event on a body goes in, one frame
// runs, and the sound heard is compared by kit and position.
TEST(DeathThudRoad, ABodyFallsOnLoamOrIntoThePond) {
    struct Case {
        const char* what;
        bool in_pond;
        float below_surface;
        std::optional<uint32_t> display;
        std::optional<uint32_t> kit;
    };
    const std::vector<Case> cases{
        {"on dry loam", false, 0.0f, 100, 21070},
        {"1.0 yard deep", true, 1.0f, 100, 21071},
        {"2.5 yards deep", true, 2.5f, 100, std::nullopt},
        {"a display without a size class", false, 0.0f, 101, std::nullopt},
        {"no display", false, 0.0f, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh world for each case keeps a sound of one case from being counted in the next.
        quarnel_app_test::ground_world::GroundWorld g;
        engine::World& w = g.sw.world();
        quarnel_app::entities::Creatures creatures;
        quarnel_formats::creatures::DisplayRow sized;
        sized.size_class = 1;
        creatures.catalog.displays[100] = sized;
        // Display 101 has a row but keeps the default size class, which must give silence just as
        // a body with no display does.
        creatures.catalog.displays[101] = quarnel_formats::creatures::DisplayRow{};
        w.insert_resource(std::move(creatures));
        // Y points up, so subtracting below_surface sinks the body under the pond point.
        const glm::vec3 at = c.in_pond ? g.pond - glm::vec3(0.0f, c.below_surface, 0.0f) : g.dry;
        const engine::Entity body = g.unit_at(0, at);
        w.get_mut<quarnel_app::net::NetEntity>(body)->display = c.display;
        quarnel_app::creature_anim::AnimSoundEvent e;
        e.entity = body;
        e.tag = {'$', 'D', 'T', 'H'};
        e.at = at + glm::vec3(5.0f, 0.0f, 0.0f);  // the body's own position is used, not the event's
        w.write(e);
        // The listener stands at the body, so a silent case cannot be put down to distance.
        g.sw.listener_at(at);
        g.sw.frame();
        const auto heard = g.sw.heard();
        if (!c.kit) {
            EXPECT_TRUE(heard.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(heard.size(), 1u) << c.what;
        EXPECT_EQ(heard[0].kit, *c.kit) << c.what;
        // The event was sent 5 units away along x, so this fails if its position is used instead
        // of the body's.
        EXPECT_EQ(heard[0].position, at) << c.what;
    }
}

}  // namespace
}  // namespace game_sound_death_thud_test_file
