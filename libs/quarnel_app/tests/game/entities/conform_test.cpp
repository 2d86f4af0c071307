// Ground conforming on a fake ray and on the collision world.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <latch>
#include <limits>
#include <numbers>
#include <thread>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/collision_height.hpp"
#include "quarnel_app/game/entities/conform.hpp"
#include "quarnel_app/game/entities/corpse.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/game/entities/selection.hpp"
#include "quarnel_app/game/entities/skin_composite.hpp"
#include "quarnel_app/game/entities/world_units.hpp"
#include "quarnel_app/session/transport/components.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace game_entities_conform_test_file {

namespace {

namespace cf = quarnel_app::entities::conform;
namespace mount = quarnel_app::entities::mount;
namespace coll = quarnel_world::collision;

// ---- ground conforming --------------------------------------------------------------------------

glm::vec3 slope(float degrees) {
    // The unit normal of ground that rises towards -Z by the given angle: slope(30) is about (0,
    // 0.866, 0.5).
    const float a = glm::radians(degrees);
    return {0.0f, std::cos(a), std::sin(a)};
}
glm::quat yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }
// Turns the up axis by q and measures its lean from Y towards Z, so pitch of a rotation that takes
// up onto slope(30) is 30 degrees in radians. A lean towards X does not count, and yaw has to be
// left out of q.
float pitch(glm::quat q) {
    const glm::vec3 up = q * glm::vec3(0, 1, 0);
    return std::atan2(up.z, up.y);
}

// Ground at height 0 with a fixed normal under every target; counts the rays.
struct FakeGround {
    // An empty normal makes the ray miss at any height.
    std::optional<glm::vec3> normal = glm::vec3(0, 1, 0);
    float height = 0.0f;
    int rays = 0;
    cf::GroundRay ray() {
        // The closure holds a pointer to this ground, so it must not outlive it. Changes to normal
        // and height between frames take effect at once.
        return [this](glm::vec3 o, glm::vec3 d, float len) -> std::optional<glm::vec3> {
            ++rays;
            EXPECT_EQ(d, glm::vec3(0, -1, 0));
            // The ray goes straight down, so the distance to the ground is the origin's height
            // less the ground's. Beyond the ray's length it is a miss.
            if (o.y - height > len) return std::nullopt;
            return normal;
        };
    }
};

// Drives conform_frame without a world. The smoothing state lives here from frame to frame, while
// ground, targets and nodes can be changed in between, so a test is a series of edits and frame()
// calls.
struct ConformRun {
    cf::ConformState state;
    FakeGround ground;
    std::map<engine::Entity, cf::TargetPose> targets;
    std::vector<cf::NodeInput> nodes;
    cf::ConformFrame frame(float dt = 0.1f) {
        return cf::conform_frame(
            state, dt, nodes,
            [&](engine::Entity e) -> std::optional<cf::TargetPose> {
                auto it = targets.find(e);
                // A target missing from the map reads as one without a transform.
                return it == targets.end() ? std::nullopt : std::optional(it->second);
            },
            ground.ray());
    }
    // The index counts the rotations that came out, not the nodes that went in: a node with a
    // parked or missing target has no entry. at() throws on a wrong index instead of reading past
    // the end.
    glm::quat rotation_of(const cf::ConformFrame& f, size_t i) { return f.rotations.at(i).second; }
};

// These ids are made by hand, which works because poses are looked up in the targets map and no
// world is involved.
const engine::Entity kUnit{1, 0}, kNode{2, 0}, kOther{3, 0}, kNode2{4, 0};

TEST(EntitiesConform, SamplesClassifiedAndSmoothed) {
    struct Case {
        const char* what;
        std::optional<glm::vec3> normal;
        float unit_height;
        uint8_t mode;
        float yaw_degrees;
        float expect_pitch;
    };
    const float sixth = std::numbers::pi_v<float> / 6;
    const Case cases[] = {
        {"flat ground", glm::vec3(0, 1, 0), 0, 1, 0, 0},
        {"30 degrees uphill", slope(30), 0, 1, 0, sixth},
        {"yaw does not change the lean", glm::vec3(yaw(90) * slope(30)), 0, 1, 90, sixth},
        {"a wall's side reads as flat", glm::vec3(0.9998f, 0.01f, 0), 0, 1, 0, 0},
        {"a face turned down reads as flat", glm::vec3(0, -1, 0), 0, 1, 0, 0},
        {"more than 4 yd up: no hit, flat", slope(30), 4.5f, 1, 0, 0},
        {"4 yd up still hits", slope(30), 3.9f, 1, 0, sixth},
        {"mode 2 stays unrotated", slope(30), 0, 2, 0, 0},
        {"mode 3 pitches too", slope(30), 0, 3, 0, sixth},
    };
    for (const Case& c : cases) {
        // A new run for each case means an empty state, and the first sample of a target is taken
        // as it is. One frame therefore gives the full angle, with no smoothing to wait for.
        ConformRun r;
        r.ground.normal = c.normal;
        // The unit's height moves the ray's origin while the ground stays at 0, which is how 3.9
        // still hits and 4.5 misses. In the yaw case normal and unit turn together by 90 degrees,
        // so in the unit's own axes the slope is the same and so is the lean.
        r.targets[kUnit] = {glm::vec3(5, c.unit_height, 5), yaw(c.yaw_degrees), false};
        r.nodes = {{kNode, {kUnit, c.mode}}};
        const auto f = r.frame();
        ASSERT_EQ(f.rotations.size(), 1u) << c.what;
        EXPECT_NEAR(pitch(r.rotation_of(f, 0)), c.expect_pitch, 1e-4f) << c.what;
        if (c.mode == 2) {
            // The node still gets a rotation in mode 2, and it is exactly the identity, so no
            // tolerance is used.
            EXPECT_EQ(r.rotation_of(f, 0), glm::quat(1, 0, 0, 0)) << c.what;
        }
    }
}

TEST(EntitiesConform, SettlesCliffsKeepTheTiltAndModeThreeRolls) {
    ConformRun r;
    r.targets[kUnit] = {glm::vec3(0), glm::quat(1, 0, 0, 0), false};
    r.nodes = {{kNode, {kUnit, 1}}};
    // This frame stores the flat normal. Without it the slope below would be the first sample,
    // taken at once, and there would be no smoothing to observe.
    r.frame();  // starts flat, unsmoothed
    r.ground.normal = slope(30);
    const float after_one = pitch(r.rotation_of(r.frame(0.1f), 0));
    EXPECT_GT(after_one, 0.1f);
    // The full angle is about 0.524, so staying below 0.5 shows that one step of 0.1 s covers just
    // part of the way.
    EXPECT_LT(after_one, 0.5f);
    float settled = 0;
    // Two seconds in steps of 0.1 s bring the rest of the change below the tolerance.
    for (int i = 0; i < 20; ++i) settled = pitch(r.rotation_of(r.frame(0.1f), 0));
    EXPECT_NEAR(settled, std::numbers::pi_v<float> / 6, 1e-3f);
    // Steeper than about 69 degrees: no sample, the tilt stays.
    r.ground.normal = glm::vec3(0, 0.3f, 0.954f);
    // The long step of 1 s would move the tilt visibly if the steep normal were used as a sample.
    EXPECT_NEAR(pitch(r.rotation_of(r.frame(1.0f), 0)), settled, 1e-6f);

    ConformRun roll;
    // A normal leaning 20 degrees towards +X: the ground falls to the unit's side and has no pitch
    // at all, which separates mode 3 from mode 1.
    const glm::vec3 side(std::sin(glm::radians(20.0f)), std::cos(glm::radians(20.0f)), 0);
    roll.ground.normal = side;
    roll.targets[kUnit] = {glm::vec3(0), glm::quat(1, 0, 0, 0), false};
    // Both nodes hang on the same unit, so they share one sample and differ in mode alone.
    roll.nodes = {{kNode, {kUnit, 3}}, {kNode2, {kUnit, 1}}};
    const auto f = roll.frame();
    const glm::vec3 up3 = roll.rotation_of(f, 0) * glm::vec3(0, 1, 0);
    EXPECT_NEAR(glm::distance(up3, side), 0.0f, 1e-5f) << "mode 3 takes up onto the normal";
    EXPECT_NEAR(pitch(roll.rotation_of(f, 1)), 0.0f, 1e-6f) << "mode 1 ignores the side fall";
    EXPECT_EQ(roll.ground.rays, 1) << "one ray per target, however many nodes";
}

TEST(EntitiesConform, ParkedAndForgottenTargetsStartAgainFromTheRawSample) {
    ConformRun r;
    r.targets[kUnit] = {glm::vec3(0), glm::quat(1, 0, 0, 0), false};
    r.nodes = {{kNode, {kUnit, 1}}, {kOther, {engine::Entity{9, 0}, 1}}};  // a target without a transform
    r.frame();
    // One entry for two nodes: the target that could not be looked up leaves nothing in the state.
    EXPECT_EQ(r.state.normals.size(), 1u);
    // Parking both stops the output and drops the stored normal, so the unit does not later ease
    // from a tilt it had somewhere else.
    r.targets[kUnit].parked = true;
    r.ground.normal = slope(30);
    const auto parked = r.frame();
    EXPECT_TRUE(parked.rotations.empty());
    EXPECT_TRUE(r.state.normals.empty());
    r.targets[kUnit].parked = false;
    // The same 0.1 s step that moved only part of the way in the settling test gives the full 30
    // degrees here, because the stored normal was gone.
    EXPECT_NEAR(pitch(r.rotation_of(r.frame(0.1f), 0)), std::numbers::pi_v<float> / 6, 1e-4f) << "no smoothing";
    // The state is kept for targets that a node refers to, so removing the nodes has to empty it
    // and not let it grow with units that have left.
    r.nodes.clear();
    r.frame();
    EXPECT_TRUE(r.state.normals.empty()) << "no node references it";
}

// The shell over a real collision world: the ray takes only decal receivers, passing through a
// plain box above the slope; QUARNEL_NO_MOUNT_TILT freezes the nodes.
TEST(EntitiesConform, RayOverTheCollisionWorld) {
    engine::World w;
    engine::install_hierarchy_hooks(w);
    // The ground carries GroundDecalSurface and the roof does not. That component is the one thing
    // that decides which of the two the ray may hit.
    const engine::Entity ground = w.spawn(coll::GroundDecalSurface{}, coll::Collider{});
    const engine::Entity roof = w.spawn(coll::Collider{});
    coll::MeshData ramp;
    // Rises along −Z... counter-clockwise from above: the face's normal points up and toward +Z.
    const float t = std::tan(glm::radians(30.0f));
    // The ramp passes through height 0 at the origin, where the unit stands, and reaches about
    // 5.77 at z = -10. Its normal is the one slope(30) gives. The corner order matters: reversed,
    // the face would point down and read as flat.
    ramp.vertices = {{-10, 10 * t, -10}, {-10, -10 * t, 10}, {10, -10 * t, 10}, {10, 10 * t, -10}};
    ramp.triangles = {{0, 1, 2}, {0, 2, 3}};
    coll::CollisionWorld cw;
    cw.add_mesh(ground, *coll::build_mesh_collider(ramp), coll::walk_layers());
    // The box hangs 1 above the unit, between the ray's start and the ramp.
    cw.add_box(roof, glm::vec3(0, 1.0f, 0), glm::vec3(1, 0.1f, 1));
    w.insert_resource(std::move(cw));
    const engine::Entity unit = w.spawn(engine::Transform{}, engine::GlobalTransform{});
    const engine::Entity node = w.spawn(engine::Transform{}, cf::ConformNode{unit, 1});
    w.insert(node, engine::ChildOf{unit});
    {
        engine::env::ScopedEnv env({});
        cf::ConformState state;
        cf::conform_units(w, state);
        EXPECT_NEAR(pitch(w.get<engine::Transform>(node)->rotation), std::numbers::pi_v<float> / 6, 1e-4f);
        // The box made a receiver: its top face is met first, flat.
        w.insert(roof, coll::GroundDecalSurface{});
        // A new state, because the old one holds the ramp's normal and would ease towards flat
        // instead of showing it in one call.
        cf::ConformState fresh;
        cf::conform_units(w, fresh);
        EXPECT_NEAR(pitch(w.get<engine::Transform>(node)->rotation), 0.0f, 1e-6f);
        // The ramp is what the ray finds again, so in the loop below a node that was not frozen
        // would tilt by 30 degrees and fail the check.
        w.remove<coll::GroundDecalSurface>(roof);
    }
    for (const char* value : {"", "\xff"}) {  // any value, one that is not text too
        engine::env::ScopedEnv env({{"QUARNEL_NO_MOUNT_TILT", value}});
        cf::ConformState state;
        // Starts from the exact identity, so the comparison can be exact too.
        w.get_mut<engine::Transform>(node)->rotation = glm::quat(1, 0, 0, 0);
        cf::conform_units(w, state);
        EXPECT_EQ(w.get<engine::Transform>(node)->rotation, glm::quat(1, 0, 0, 0)) << "QUARNEL_NO_MOUNT_TILT=" << value;
    }
}

}  // namespace
}  // namespace game_entities_conform_test_file
