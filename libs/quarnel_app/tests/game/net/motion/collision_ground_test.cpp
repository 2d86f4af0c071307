#include <gtest/gtest.h>

#include "engine/ecs/world.hpp"
#include "quarnel_app/game/net/motion/collision_ground.hpp"
#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_app/game/player/player.hpp"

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
    const auto x = remote::extrapolate(m, &speeds, 1.0f, 0, out, remote::StepContext{&g, false, 0});
    EXPECT_NEAR(out.translation.x, -5.0f + kRadius, 0.05f);
    EXPECT_GT(x.held, 2.0f);
    // On a transport deck the unit is not stepped.
    m.position = {0, 3, 0};
    remote::extrapolate(m, &speeds, 1.0f, 0, out, remote::StepContext{&g, true, 0});
    EXPECT_NEAR(out.translation.x, -10.0f, 1e-3f);
}

}  // namespace
}  // namespace game_net_motion_collision_ground_test_file
