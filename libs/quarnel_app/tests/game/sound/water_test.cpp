// The splashes of objects passing between shallow and deep water: the depth that counts as deep
// (a share of the collision height, or a fixed depth without one), no splash on first sight, and
// one splash at a time per object.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/collision_height.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/game/sound/water.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "tests/fixtures/installation/game_sounds_spell.hpp"

namespace game_sound_water_test_file {

namespace {

namespace liquid = quarnel_world::liquid;
namespace inst = quarnel_fixtures::installation;
using quarnel_app::entities::collision_height::CollisionHeight;
using quarnel_app_test::sound_world::SoundWorld;

// A lake whose surface lies at engine height 0 over the square ±20 around the origin.
struct LakeWorld : SoundWorld {
    LakeWorld() {
        frame();
        const auto lake = world().spawn(liquid::WaterChunkInfo::make(
            std::nullopt, liquid::LiquidKind::Still, 2, 2, {{-20, -20, 0}, {20, -20, 0}, {-20, 20, 0}, {20, 20, 0}}, {true}));
        liquid::WaterIndex index;
        index.insert(lake, -20, 20, -20, 20);
        world().insert_resource(std::move(index));
    }
    engine::Entity unit(glm::vec3 at, std::optional<float> height) {
        const auto e = world().spawn(engine::Transform::from_translation(at),
                                     quarnel_app::net::NetEntity{quarnel_app::net::EntityKind::Unit, std::nullopt, 1.0f});
        if (height) world().insert(e, CollisionHeight{*height});
        return e;
    }
    // Moves the unit's feet to engine height y; returns the splashes heard in that frame.
    size_t walk(engine::Entity e, float y, float x = 0.0f) {
        auto& t = world().get_mut<engine::Transform>(e)->translation;
        t.y = y;
        t.x = x;
        frame();
        size_t n = 0;
        for (const auto& h : heard()) {
            EXPECT_EQ(h.kit, inst::kWaterSplashKit);
            EXPECT_EQ(h.source, e);
            n += h.kit == inst::kWaterSplashKit;
        }
        return n;
    }
};

TEST(WaterSplash, SplashesWhereTheWaterTurnsDeep) {
    struct Case {
        const char* what;
        std::optional<float> height;
        std::vector<float> feet;  // engine heights, one a frame, the first when first seen
        std::vector<size_t> splashes;
    };
    const std::vector<Case> cases{
        {"deeper than 0.4 of the height", 2.0f, {0.0f, -1.0f, -1.5f}, {0, 1, 0}},
        {"exactly 0.4 of the height is shallow", 2.0f, {0.0f, -0.8f}, {0, 0}},
        {"a tall unit wades deeper", 5.0f, {0.0f, -1.9f, -2.1f}, {0, 0, 1}},
        {"without a height, 0.8111111 yards", std::nullopt, {0.0f, -0.81f, -0.82f}, {0, 0, 1}},
        {"first seen in deep water", 2.0f, {-2.0f, -2.5f}, {0, 0}},
        {"above the surface", 2.0f, {0.5f, 3.0f}, {0, 0}},
    };
    for (const Case& c : cases) {
        LakeWorld t;
        const auto e = t.unit({0.0f, c.feet[0], 0.0f}, c.height);
        for (size_t i = 0; i < c.feet.size(); ++i) EXPECT_EQ(t.walk(e, c.feet[i]), c.splashes[i]) << c.what << " step " << i;
    }
}

TEST(WaterSplash, OneSplashAtATimeAndAgainOnTheWayOut) {
    LakeWorld t;
    const auto e = t.unit({0.0f, 0.0f, 0.0f}, 2.0f);
    const auto other = t.unit({3.0f, 0.0f, 0.0f}, 2.0f);
    t.frame();
    EXPECT_EQ(t.walk(e, -1.0f), 1u);
    // Out again while the splash still plays: nothing; the state is kept all the same.
    EXPECT_EQ(t.walk(e, 0.0f), 0u);
    EXPECT_EQ(t.walk(other, -1.0f, 3.0f), 1u);
    quarnel_app::sound::kit::stop_source(t.output(), e);
    EXPECT_EQ(t.walk(e, -1.0f), 1u);
    // Out of the lake's reach altogether counts as shallow.
    quarnel_app::sound::kit::stop_source(t.output(), e);
    EXPECT_EQ(t.walk(e, -1.0f, 30.0f), 1u);
}

}  // namespace
}  // namespace game_sound_water_test_file
