#include <gtest/gtest.h>

#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/net/motion/collision_ground.hpp"
#include "quarnel_app/game/net/motion/remote_units.hpp"
#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/session/net/motion/modes.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/wmo_portal/state.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"
#include "quarnel_world/world_unit.hpp"

namespace game_net_motion_collision_ground_test_file {

namespace {

using namespace quarnel_app::net;
using namespace quarnel_app::net::motion;
namespace coll = quarnel_world::collision;
using ground::kCapsuleLift;
const float kRadius = quarnel_app::player::PlayerCapsule{}.radius;

coll::MeshCollider quad(float y, float half) {
    // Counter-clockwise seen from above: the face stops things coming down onto it.
    coll::MeshData d{{{-half, y, -half}, {-half, y, half}, {half, y, half}, {half, y, -half}}, {{{0, 1, 2}}, {{0, 2, 3}}}};
    return *coll::build_mesh_collider(std::move(d));
}

// A floor at 0 from −20 to 20, a half-yard ledge at x 4…6, a wall at x −6…−5 and water at 3.
struct Terrain {
    engine::World w;
    Terrain() {
        coll::CollisionWorld cw;
        const engine::Entity owner = w.spawn();
        cw.add_mesh(owner, quad(0.0f, 20.0f));
        cw.add_box(owner, {5, 0.25f, 0}, {1, 0.25f, 5});
        cw.add_box(owner, {-5.5f, 3, 0}, {0.5f, 3, 5});
        cw.add_mesh(owner, quad(3.0f, 20.0f), coll::liquid_layers());
        w.insert_resource(std::move(cw));
        w.insert_resource(coll::ColliderEpoch{});
    }
    ground::CollisionGround ground() const { return {*w.res<coll::CollisionWorld>(), nullptr}; }
    // The liquid record of the layer at 3, as the world keeps it beside the collider.
    void liquid(quarnel_world::liquid::LiquidKind kind) {
        namespace liq = quarnel_world::liquid;
        const auto e = w.spawn(liq::WaterChunkInfo::make(std::nullopt, kind, 2, 2,
                                                         {{-20, -20, 3}, {20, -20, 3}, {-20, 20, 3}, {20, 20, 3}}, {true}));
        w.init_resource<liq::WaterIndex>().insert(e, -20, 20, -20, 20);
    }
    // A unit the room tracker has placed outdoors, with its unit flags and move modes.
    engine::Entity unit(float height, uint32_t unit_flags, uint32_t modes) {
        ObjectStore store;
        store.fields = ObjectFields::from_pairs({{46, unit_flags}});
        store.fields.block_len = 188;
        const engine::Entity e = w.spawn(NetEntity{EntityKind::Unit, {}, 1}, store, engine::Transform::from_translation({0, height, 10}),
                                         quarnel_world::world_unit::WorldUnit{}, quarnel_world::wmo_portal::interior::UnitWmoRoom{},
                                         modes::UnitMoveModes{modes});
        return e;
    }
    float y(engine::Entity e) const { return w.get<engine::Transform>(e)->translation.y; }
};

TEST(CollisionGround, RaysStepsAndWater) {
    Terrain t;
    const auto g = t.ground();
    const auto hit = g.ray_down({0, 1, 0}, 4.0f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 1.0f, 1e-3f);
    EXPECT_FALSE(g.ray_down({0, 5, 0}, 1.0f)) << "out of reach";
    EXPECT_NEAR(g.water_surface_at(0, 0, 0).value_or(-1), 3.0f, 1e-3f) << "found from under the surface";
    EXPECT_FALSE(g.water_surface_at(30, 30, 0)) << "no water past its edge";

    struct Case {
        const char* name;
        glm::vec3 from, velocity;
        float x, y;  // expected capsule centre x and feet height
        float x_tolerance = 0.05f;
    };
    const std::vector<Case> cases = {
        {"walks along the floor", {0, kCapsuleLift, 0}, {2, 0, 0}, 2.0f, 0.0f},
        {"steps up onto the ledge", {2.5f, kCapsuleLift, 0}, {2, 0, 0}, 4.25f, 0.5f, 0.25f},  // climbing costs pace
        {"is stopped by the wall", {-3, kCapsuleLift, 0}, {-5, 0, 0}, -5.0f + kRadius, 0.0f},
    };
    // Remote steps are a frame long: the motion of one second is made in twenty of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ground::StepResult r;
        r.centre = c.from;
        for (int i = 0; i < 20; ++i) {
            r = g.grounded_step(r.centre, c.velocity, 0.05f, ground::StepOptions{std::nullopt, 1.0f, 0.0f});
            ASSERT_FALSE(r.no_floor) << i;
        }
        EXPECT_TRUE(r.on_ground);
        EXPECT_NEAR(r.centre.x, c.x, c.x_tolerance);
        EXPECT_NEAR(r.centre.y - kCapsuleLift, c.y, 0.02f);
    }
    const auto over_water = g.grounded_step({0, kCapsuleLift + 3.0f, 0}, {0, 0, 0}, 1.0f,
                                            ground::StepOptions{g.liquid_at(0, 0, 3.0f), 1.0f, 0.0f});
    EXPECT_NEAR(over_water.centre.y - kCapsuleLift, 3.0f, 0.02f) << "a water walker stands on the surface";
}

// Without a stand-in ground, the clamp and the remote steps use the world's collision.
TEST(CollisionGround, ClampAndRemoteStepUseTheCollisionWorld) {
    Terrain t;
    engine::Transform pose;
    pose.translation = {0, 0.5f, 10};
    const engine::Entity creature = t.w.spawn(NetEntity{EntityKind::Unit, {}, 1}, pose);
    ground::ground_clamp_creatures(t.w);
    EXPECT_NEAR(t.w.get<engine::Transform>(creature)->translation.y, 0.0f, 1e-3f);

    // A relayed unit running at the wall (game −y is engine +x, so engine −x is game +y) is held at it.
    const auto g = t.ground();
    remote::RemoteMotion m;
    m.flags = 0x1;  // forward
    m.facing = std::numbers::pi_v<float> / 2;  // along game +y
    m.position = {0, 3, 0};
    UnitSpeeds speeds;
    engine::Transform out;
    const auto x = remote::extrapolate(m, &speeds, 1.0f, 0, out, remote::StepContext{&g, false, 0, std::nullopt});
    EXPECT_NEAR(out.translation.x, -5.0f + kRadius, 0.05f);
    EXPECT_GT(x.held, 2.0f);
    // On a transport deck the unit is not stepped.
    m.position = {0, 3, 0};
    remote::extrapolate(m, &speeds, 1.0f, 0, out, remote::StepContext{&g, true, 0, std::nullopt});
    EXPECT_NEAR(out.translation.x, -10.0f, 1e-3f);
}

// The liquid layer of the collision holds every liquid alike; whether a unit swims or walks on one is
// the world's liquid records' answer, found however deep under the surface the unit stands.
TEST(CollisionGround, SwimmingAndWaterWalkingAskTheWorldsLiquids) {
    using quarnel_world::liquid::LiquidKind;
    struct Case {
        const char* name;
        LiquidKind kind;
        bool swims;
    } cases[] = {{"magma 3 yd deep is no water", LiquidKind::Magma, false}, {"water 3 yd deep", LiquidKind::Still, true}};
    for (const Case& c : cases) {
        Terrain t;
        t.liquid(c.kind);
        const engine::Entity creature = t.unit(0.0f, 0x8u, 0);
        ground::mark_swimming_creatures(t.w);
        EXPECT_EQ(t.w.has<spline::CreatureSwimming>(creature), c.swims) << c.name;
    }

    Terrain t;
    t.liquid(LiquidKind::Still);
    const engine::Entity walker = t.unit(1.0f, 0, 0x10000000u);
    ground::ground_clamp_creatures(t.w);
    EXPECT_NEAR(t.y(walker), 3.0f, 1e-5f) << "a water walker 2 yd under the surface stands on it";

    // A room that is liquid as a whole has no surface to stand on: the walker keeps to the floor.
    quarnel_world::wmo_portal::WmoPortalInstance flooded;
    flooded.group_liquid = {0};
    const engine::Entity hall = t.w.spawn(std::move(flooded));
    t.w.insert(walker, quarnel_world::wmo_portal::interior::UnitWmoRoom{quarnel_world::wmo_portal::WmoRoom{hall, 0}});
    t.w.get_mut<engine::Transform>(walker)->translation.y = 1.0f;
    ground::ground_clamp_creatures(t.w);
    EXPECT_NEAR(t.y(walker), 0.0f, 1e-3f);
}

// A relayed water walker stands on the surface the world's liquid records give under it, as the
// creatures do: a flooded room has none, though the collision's liquid layer runs through it.
TEST(CollisionGround, RemoteWaterWalkersStandOnTheWorldsLiquids) {
    struct Case {
        const char* name;
        bool flooded;
        float height;
    } cases[] = {{"open water: onto the surface", false, 3.0f}, {"a flooded room: nothing to stand on", true, 3.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Terrain t;
        t.liquid(quarnel_world::liquid::LiquidKind::Still);
        engine::RealTime clock;
        clock.update_with_duration(engine::Duration::zero());
        clock.update_with_duration(std::chrono::duration_cast<engine::Duration>(std::chrono::milliseconds(100)));
        t.w.insert_resource(std::move(clock));
        remote::RemoteMotion m;
        m.flags = 0x10000001u;  // running forward, water walking
        m.position = {0, 0, 3.2f};
        quarnel_world::wmo_portal::interior::UnitWmoRoom room;
        if (c.flooded) {
            quarnel_world::wmo_portal::WmoPortalInstance hall;
            hall.group_liquid = {0};
            room.room = quarnel_world::wmo_portal::WmoRoom{t.w.spawn(std::move(hall)), 0};
        }
        const engine::Entity walker = t.w.spawn(m, engine::Transform{}, UnitSpeeds{}, NetEntity{EntityKind::Unit, {}, 1},
                                                quarnel_world::world_unit::WorldUnit{}, room);
        remote::RunawayWatch watch;
        remote::RemoteTraceClock traced;
        remote::extrapolate_remote_units(t.w, engine::Local<remote::RunawayWatch>(&watch),
                                         engine::Local<remote::RemoteTraceClock>(&traced));
        EXPECT_NEAR(t.y(walker), c.height, 1e-3f);
    }
}

}  // namespace
}  // namespace game_net_motion_collision_ground_test_file
