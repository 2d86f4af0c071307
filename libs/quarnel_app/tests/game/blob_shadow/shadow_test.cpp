// Blob shadows: the height ramp, the box, the projection onto the ground receivers, the cache that
// keeps a standing unit's triangles, and the decal draws.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <glm/gtc/quaternion.hpp>

#include "engine/assets/assets.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/blob_shadow/shadow.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/game/anim_rig.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/lane/decal.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/view.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_blob_shadow_shadow_test_file {

namespace {

using namespace quarnel_app::blob_shadow;
namespace qnet = quarnel_app::net;
namespace coll = quarnel_world::collision;
namespace lane = quarnel_world::lane;
using quarnel_assets::model::anims::ModelAnimations;

// A flat 8 × 8 ground quad at height y, a decal receiver.
coll::MeshCollider ground(float y) {
    // The winding 0‑2‑1 and 0‑3‑2 makes the cross product of each triangle's edges point up along
    // +y, so both halves face a projection from above. They share the diagonal x = z, which runs
    // through the middle of the quad.
    coll::MeshData d{{{-4, y, -4}, {4, y, -4}, {4, y, 4}, {-4, y, 4}}, {{{0, 2, 1}}, {{0, 3, 2}}}};
    // The builder's result is dereferenced unchecked, so the mesh handed to it has to be one it
    // accepts.
    return *coll::build_mesh_collider(d);
}

// Reads the vertices as a plain triangle list and sums half the length of each cross product, so
// tilt and winding do not matter, while overlapping triangles would count twice. The test `i + 2 <
// size` gives 0 for an empty list without unsigned wrap-around.
float area_of(const std::vector<lane::EffectVertex>& v) {
    float area = 0;
    for (size_t i = 0; i + 2 < v.size(); i += 3)
        area += 0.5f * glm::length(glm::cross(v[i + 1].position - v[i].position, v[i + 2].position - v[i].position));
    return area;
}

// Rise and fall are linear: x = 1/24 is a quarter of the first sixth, so 0.25, and x = 11/12 is
// halfway through the last sixth, so 0.5. Both ends and everything beyond them weigh 0.
TEST(BlobShadow, RampRisesOverTheFirstSixthAndFallsOverTheLast) {
    struct Case {
        float x, weight;
    };
    const Case cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f},    {1.0f / 24, 0.25f}, {1.0f / 12, 0.5f}, {1.0f / 6, 1.0f},
                          {0.625f, 1.0f}, {10.0f / 12, 1.0f}, {11.0f / 12, 0.5f}, {1.0f, 0.0f},     {3.0f, 0.0f}};
    for (const Case& c : cases) EXPECT_NEAR(shadow_ramp(c.x), c.weight, 1e-5f) << c.x;
}

// Each coordinate is limited to ±5 before the scale is applied. In the fourth case −30..30 becomes
// −5..5 and then −7.5..7.5 at scale 1.5; scaling first and clamping after would end at ±5. A
// single axis without extent is enough to make the box degenerate.
TEST(BlobShadow, BoxIsClampedToTenYardsThenScaled) {
    struct Case {
        glm::vec3 lo, hi;
        float scale;
        glm::vec3 want_lo, want_hi;
        bool degenerate;
    };
    const Case cases[] = {
        {{-1, 0, -2}, {1, 2, 2}, 1.0f, {-1, 0, -2}, {1, 2, 2}, false},
        {{-1, 0, -2}, {1, 2, 2}, 2.0f, {-2, 0, -4}, {2, 4, 4}, false},
        {{-30, -9, -6}, {30, 40, 6}, 1.0f, {-5, -5, -5}, {5, 5, 5}, false},
        {{-30, 0, -6}, {30, 1, 6}, 1.5f, {-7.5f, 0, -7.5f}, {7.5f, 1.5f, 7.5f}, false},
        {{-1, 0, -1}, {1, 2, 1}, -3.0f, {0, 0, 0}, {0, 0, 0}, true},  // a negative scale counts as 0
        {{0, 0, -1}, {0, 2, 1}, 1.0f, {0, 0, -1}, {0, 2, 1}, true},   // no width along x
    };
    for (const Case& c : cases) {
        const ShadowBox box = shadow_box(c.lo, c.hi, c.scale);
        EXPECT_EQ(box.min, c.want_lo) << c.scale;
        EXPECT_EQ(box.max, c.want_hi) << c.scale;
        EXPECT_EQ(is_degenerate(box), c.degenerate) << c.scale;
    }
}

// The ramp input runs from 5/6 of the box height below the feet to half the height above them. For
// a box 2 high that is 5/3 below and 1 above, 8/3 in all, so feet on the ground give x = (5/3) /
// (8/3) = 0.625, on the flat part of the ramp.
TEST(BlobShadow, ProjectionCoversTheTurnedBoxAndFadesWithHeight) {
    coll::CollisionWorld cw;
    const engine::Entity floor{1, 0};
    // A bare entity id is enough here: the collision world files the mesh under it, and the
    // receiver list names the same id.
    cw.add_mesh(floor, ground(0));
    const lane::decal::WorldDecal receivers(cw, {floor});
    const ShadowBox box{{-0.5f, 0, -1}, {0.5f, 2, 1}};  // 1 × 2 yards, 2 high
    const float quarter = std::numbers::pi_v<float> / 4;
    struct Case {
        const char* name;
        float feet_above_ground;
        glm::quat rotation;
        float area, alpha;
    };
    // The areas hold only while the rectangle stays inside the ±4 floor. Turned by 45° the half
    // extent is (0.5 + 1) · √2/2 ≈ 1.061, so each side is about 2.121 and the area 4.5.
    const Case cases[] = {
        {"feet on the ground: full weight", 0.0f, glm::quat(1, 0, 0, 0), 2.0f, 1.0f},
        // x = (−1.5 + 5/3) / (8/3) = 1/16: r = 0.75, weight 0.375.
        {"1.5 yards up", 1.5f, glm::quat(1, 0, 0, 0), 2.0f, 0.375f},
        // Turned a quarter: the rectangle is the turned box's extent, 1.5√2 on each side.
        {"turned 45°", 0.0f, glm::angleAxis(quarter, glm::vec3(0, 1, 0)), 4.5f, 1.0f},
    };
    for (const Case& c : cases) {
        // The feet stand off centre at (0.25, 0.5), so the unturned rectangle spans x −0.25..0.75
        // and z −0.5..1.5 and crosses the floor's diagonal. The area comes out right only if the
        // clipped pieces of both ground triangles are added.
        std::vector<lane::EffectVertex> out;
        ASSERT_TRUE(project_shadow(out, receivers, {0.25f, c.feet_above_ground, 0.5f}, c.rotation, box, 0.8f)) << c.name;
        EXPECT_NEAR(area_of(out), c.area, 1e-3f) << c.name;
        for (const auto& v : out) {
            EXPECT_GE(v.uv.x, -1e-4f) << c.name;
            EXPECT_LE(v.uv.x, 1.0001f) << c.name;
            EXPECT_GE(v.uv.y, -1e-4f) << c.name;
            EXPECT_LE(v.uv.y, 1.0001f) << c.name;
            // The ramp weight is multiplied by the opacity passed in, 0.375 · 0.8 = 0.3 for the
            // raised case. It goes into alpha alone; the colour stays white.
            EXPECT_NEAR(v.color.a, c.alpha * 0.8f, 1e-5f) << c.name;
            EXPECT_EQ(glm::vec3(v.color), glm::vec3(1.0f)) << c.name;
        }
    }
    // One list serves both misses, so the last check shows that neither call left vertices behind.
    // The reach is 5/3 ≈ 1.667 down and 1 up, and 1.7 and 1.1 lie just outside it.
    std::vector<lane::EffectVertex> out;
    EXPECT_FALSE(project_shadow(out, receivers, {0, 1.7f, 0}, glm::quat(1, 0, 0, 0), box, 1.0f))
        << "the projection ends 5/6 of the box height below the feet";
    EXPECT_FALSE(project_shadow(out, receivers, {0, -1.1f, 0}, glm::quat(1, 0, 0, 0), box, 1.0f))
        << "and half the box height above them";
    EXPECT_TRUE(out.empty());
}

// World with one floor and one unit at the origin whose box is 1 × 1 yard and 2 high. Tests change
// the unit's components, call frame(), then read the shadow's vertices and key.
struct ShadowWorld : ::testing::Test {
    engine::World w;
    engine::Entity unit;

    // The floor entity is spawned first because the mesh is registered under its id; the filled
    // collision world is then moved into the world as a resource.
    ShadowWorld() {
        coll::CollisionWorld cw;
        const engine::Entity floor = w.spawn(coll::GroundDecalSurface{}, coll::Collider{});
        cw.add_mesh(floor, ground(0));
        w.insert_resource(std::move(cw));
        unit = spawn_owner(qnet::EntityKind::Unit);
    }
    // Owners differ in nothing but their kind, so whether one gets a shadow can be put down to the
    // kind or to components a test adds later.
    engine::Entity spawn_owner(qnet::EntityKind kind) {
        return w.spawn(qnet::NetEntity{.kind = kind, .display = 1, .scale = 1.0f}, engine::Transform::from_translation({0, 0, 0}),
                       anim_rig::idle_box({-0.5f, 0, -0.5f}, {0.5f, 2, 0.5f}));
    }
    // Scans every shadow and compares the owner id, which also works for an owner already
    // despawned. Returning a list lets a test tell none, one and duplicates apart.
    std::vector<engine::Entity> shadows_of(engine::Entity owner) {
        std::vector<engine::Entity> out;
        for (auto [e, s] : w.query<engine::Entity, const BlobShadow&>())
            if (s.owner == owner) out.push_back(e);
        return out;
    }
    // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value;
    // on an empty list the failure is recorded and the placeholder returned.
    engine::Entity shadow() {
        const auto all = shadows_of(unit);
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? engine::Entity::PLACEHOLDER : all.front();
    }
    // Needs an earlier frame(), since the component is dereferenced unchecked. Tests call it again
    // after each frame instead of holding on to the reference.
    const std::vector<lane::EffectVertex>& verts() { return w.get<ShadowVerts>(shadow())->vertices; }
    // Sync comes first so that an owner new in this frame has its shadow entity by the time the
    // triangles are computed; the tests count on one call being enough.
    void frame() {
        sync_shadows(w);
        update_shadows(w);
    }
};

// The second frame shows that syncing again adds no duplicate. Afterwards the two ways of losing a
// model are covered: the player stays alive without its animations, while the unit is despawned
// altogether.
TEST_F(ShadowWorld, UnitsAndPlayersGetOneShadowAndLoseItWithTheirModel) {
    const engine::Entity player = spawn_owner(qnet::EntityKind::Player);
    const engine::Entity chest = spawn_owner(qnet::EntityKind::GameObject);
    const engine::Entity mount = spawn_owner(qnet::EntityKind::Unit);
    w.insert(mount, quarnel_app::entities::mount::MountBody{unit});
    frame();
    frame();
    EXPECT_EQ(shadows_of(unit).size(), 1u);
    EXPECT_EQ(shadows_of(player).size(), 1u);
    EXPECT_TRUE(shadows_of(chest).empty()) << "game objects get none";
    EXPECT_TRUE(shadows_of(mount).empty()) << "mount bodies get none";

    w.remove<ModelAnimations>(player);
    w.despawn(unit);
    frame();
    EXPECT_TRUE(shadows_of(player).empty());
    EXPECT_TRUE(shadows_of(unit).empty());
}

// The mark (9, 9) lies far outside the 0..1 range that a projection writes, so a rebuilt vertex
// cannot be mistaken for a marked one. After each rebuild the mark has to be set anew.
TEST_F(ShadowWorld, StandingUnitKeepsItsTrianglesUntilSomethingMoves) {
    frame();
    ASSERT_FALSE(verts().empty());
    EXPECT_NEAR(area_of(verts()), 1.0f, 1e-3f);
    EXPECT_TRUE(w.get<ShadowKey>(shadow())->valid);

    // Mark the cached triangles: a kept projection leaves the mark in place.
    const auto mark = [&] { w.get_mut<ShadowVerts>(shadow())->vertices.front().uv = {9, 9}; };
    const auto marked = [&] { return verts().front().uv == glm::vec2(9, 9); };
    mark();
    frame();
    EXPECT_TRUE(marked()) << "nothing moved";

    auto& t = *w.get_mut<engine::Transform>(unit);
    t.rotation = glm::angleAxis(0.0004f, glm::vec3(0, 1, 0));
    frame();
    EXPECT_TRUE(marked()) << "a turn within 0.001 radians keeps the triangles";
    w.get_mut<engine::Transform>(unit)->rotation = glm::angleAxis(0.01f, glm::vec3(0, 1, 0));
    frame();
    EXPECT_FALSE(marked()) << "a larger turn rebuilds them";

    mark();
    *w.get_mut<engine::Transform>(unit) = engine::Transform{{0, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(2.0f)};
    frame();
    EXPECT_FALSE(marked());
    EXPECT_NEAR(area_of(verts()), 4.0f, 1e-2f) << "scale 2: twice as wide and long";

    mark();
    // No mesh is added for this floor, so the ground geometry is the same as before and the
    // rebuild comes from the changed set of receivers alone.
    const engine::Entity second_floor = w.spawn(coll::GroundDecalSurface{}, coll::Collider{});
    (void)second_floor;
    frame();
    EXPECT_FALSE(marked()) << "a new receiver rebuilds";
}

// On level ground the ramp weight is 1, so vertex alpha equals the fade. From 0.5 to 0.502 is a
// step of 0.002, below 1/255 ≈ 0.0039, and the marked triangles stay; 0.4 is well beyond it.
TEST_F(ShadowWorld, FadingRebuildsBeyondOneStepAndHidesAtZero) {
    w.insert(unit, quarnel_world::model_mat::ModelFade{0.5f});
    frame();
    ASSERT_FALSE(verts().empty());
    EXPECT_NEAR(verts().front().color.a, 0.5f, 1e-5f);
    w.get_mut<ShadowVerts>(shadow())->vertices.front().uv = {9, 9};
    w.get_mut<quarnel_world::model_mat::ModelFade>(unit)->v = 0.502f;
    frame();
    EXPECT_EQ(verts().front().uv, glm::vec2(9, 9)) << "within 1/255";
    w.get_mut<quarnel_world::model_mat::ModelFade>(unit)->v = 0.4f;
    frame();
    EXPECT_NEAR(verts().front().color.a, 0.4f, 1e-5f);
    w.get_mut<quarnel_world::model_mat::ModelFade>(unit)->v = 0.0f;
    frame();
    EXPECT_TRUE(verts().empty());
    EXPECT_FALSE(w.get<ShadowKey>(shadow())->valid);

    // Fade returns to 1 so that the hidden flag is the only reason left for an empty shadow.
    w.get_mut<quarnel_world::model_mat::ModelFade>(unit)->v = 1.0f;
    w.insert(unit, engine::InheritedVisibility{false});
    frame();
    EXPECT_TRUE(verts().empty()) << "a hidden owner keeps its shadow entity without triangles";
}

// The mount's box of 2 × 1 × 2 times 1.5 is 3 × 1.5 × 3, which gives the area 9 and the corner
// (1.5, 1.5, 1.5). The rider's own box would have given an area of 1.
TEST_F(ShadowWorld, RiderTakesItsMountsBoundsAndScale) {
    const engine::Entity mount = w.spawn(qnet::NetEntity{.kind = qnet::EntityKind::Unit, .display = 2, .scale = 1.5f},
                                         anim_rig::idle_box({-1, 0, -1}, {1, 1, 1}), quarnel_app::entities::mount::MountBody{unit});
    // The link is kept on both sides: MountBody on the mount names the rider, MountChild on the
    // rider names the mount.
    w.insert(unit, quarnel_app::entities::mount::MountChild{mount});
    w.insert(unit, qnet::Embodied{});  // the player's own shadow also writes its report lines
    {
        const quarnel_fixtures::DebugLines debug;
        frame();
        EXPECT_EQ(quarnel_fixtures::log_lines_with("self shadow: feet y 0.000, box y [0.000, 1.500], "), 1u)
            << "the report's heights with three decimals";
    }
    ASSERT_FALSE(verts().empty());
    EXPECT_NEAR(area_of(verts()), 9.0f, 1e-2f) << "the mount's 2 × 2 box times 1.5";
    EXPECT_EQ(w.get<ShadowKey>(shadow())->box_max, glm::vec3(1.5f));
}

// All corners are exact in binary, 0.5 · 1.125 = 0.5625 and 2 · 1.125 = 2.25, so the text can be
// matched literally. The rect prints three decimals, and the exact tie 0.5625 rounds to the even
// digit, 0.562.
TEST_F(ShadowWorld, ThePlayersBoxLineGivesTheCornersInFull) {
    *w.get_mut<engine::Transform>(unit) = engine::Transform{{0, 0, 0}, glm::quat(1, 0, 0, 0), glm::vec3(1.125f)};
    w.insert(unit, qnet::Embodied{});
    const quarnel_fixtures::DebugLines debug;
    frame();
    EXPECT_EQ(quarnel_fixtures::log_lines_with(
                  "self shadow box: bmin [-0.5625, 0, -0.5625] bmax [0.5625, 2.25, 0.5625] rect x [-0.562, 0.562] "),
              1u)
        << "each corner as a plain vector";
}

// At x = 20 the unit is far past the floor's edge at 4. An empty projection leaves the key
// invalid, so it is not kept as a result.
TEST_F(ShadowWorld, OverAHoleTheShadowIsRetriedEveryFrame) {
    w.get_mut<engine::Transform>(unit)->translation = {20, 0, 0};
    frame();
    EXPECT_TRUE(verts().empty());
    EXPECT_FALSE(w.get<ShadowKey>(shadow())->valid);
    w.get_mut<engine::Transform>(unit)->translation = {1, 0, 0};
    frame();
    EXPECT_FALSE(verts().empty());
}

TEST_F(ShadowWorld, PushAddsOneMultiplyDecalPerShadowForTheOneCamera) {
    w.insert_resource(lane::EffectQuads{});
    // A texture whose pixel data is shorter than its size says: the report reads only what is there.
    engine::Image blob = engine::Image::solid(4, 4, {10, 20, 30, 40});
    // Sixteen pixels of four bytes need 64 bytes; 20 cover just the first five.
    blob.data.resize(20);
    auto& images = w.init_resource<engine::Assets<engine::Image>>();
    w.insert_resource(ShadowAssets{images.add(std::move(blob))});
    const engine::Entity camera = w.spawn(quarnel_world::view::WorldCamera{});
    // Pushing copies vertices that are already projected, so the frame has to run before it.
    frame();
    push_shadows(w);
    const auto& quads = *w.res<lane::EffectQuads>();
    ASSERT_EQ(quads.draws.size(), 1u);
    const lane::EffectDraw& d = quads.draws[0];
    EXPECT_EQ(d.view, camera);
    EXPECT_EQ(d.owner, shadow());
    EXPECT_FLOAT_EQ(d.sort_bias, -52000.0f);
    EXPECT_EQ(d.depth_bias, 32768);
    EXPECT_EQ(d.blend, lane::EffectBlend::Multiply);
    EXPECT_TRUE(d.tris);
    EXPECT_FALSE(d.no_depth);
    EXPECT_FALSE(d.lit);
    EXPECT_EQ(d.fog, lane::EffectFog::Off);
    // start and end bound a half-open range in the vertex list that all effect draws share.
    EXPECT_EQ(d.end - d.start, verts().size());
    EXPECT_EQ(quads.vertices[d.start].position, verts().front().position) << "absolute world positions";

    w.spawn(quarnel_world::view::WorldCamera{});
    // Dropping the earlier draw makes the next count show only what this second push adds.
    w.res_mut<lane::EffectQuads>()->draws.clear();
    push_shadows(w);
    EXPECT_TRUE(w.res<lane::EffectQuads>()->draws.empty()) << "two world cameras: nothing drawn";
}

}  // namespace
}  // namespace game_blob_shadow_shadow_test_file
