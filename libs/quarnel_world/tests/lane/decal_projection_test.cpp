// Decals: oriented-box clipping, projection onto receiver colliders found through the collision
// module, and ground-effect decals (spawn tables, corner order, when they re-project, fade).
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "quarnel_world/collision.hpp"
#include "quarnel_world/lane/decal.hpp"
#include "quarnel_world/lane/ground_fx.hpp"

namespace {

using namespace quarnel_world::lane;
using namespace quarnel_world::lane::decal;
namespace coll = quarnel_world::collision;

// A frame at the origin, axis-aligned (X = +x, Z = −z), 2 × 2 wide, ±1 high.
DecalFrame unit_frame() {
    // Position and rotation keep their defaults, so a test that needs a turned or flattened frame
    // changes just those fields on its own copy.
    DecalFrame f;
    f.x_min = f.z_min = -1;
    f.x_max = f.z_max = 1;
    f.y_min = -1;
    f.y_max = 1;
    return f;
}

TEST(DecalClip, OrientedBoxCases) {
    struct Case {
        const char* name;
        std::array<glm::vec3, 3> tri;
        // Vertices expected after clipping. The crossing case leaves it at 0 and is checked
        // against a range instead.
        uint32_t count;
    };
    // The large triangle shows the cut: at z = -1 it still reaches about 7.25 to each side, so it
    // covers the whole 2 × 2 square and leaves its four corners. The case on the planes fixes that
    // a point exactly at ±1 counts as inside.
    const Case cases[] = {
        {"wholly inside stays one triangle", {{{-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0, 0, -0.5f}}}, 3},
        {"wholly outside emits nothing", {{{3, 0, 3}, {4, 0, 3}, {3, 0, 4}}}, 0},
        {"below the vertical range emits nothing", {{{-0.5f, -2, 0.5f}, {0.5f, -2, 0.5f}, {0, -2, -0.5f}}}, 0},
        {"a large triangle over the frame is cut to its square", {{{-10, 0, 10}, {10, 0, 10}, {0, 0, -30}}}, 4},
        {"vertices on the planes are kept without extra points", {{{-1, 0, 1}, {1, 0, 1}, {1, 0, -1}}}, 3},
        {"crossing a corner and the top gives up to nine vertices", {{{-3, -0.2f, 0}, {0, 3, -3}, {1.5f, 0.2f, 1.5f}}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ClippedPolygon p = clip_to_frame(c.tri, unit_frame());
        // The case is picked out by the start of its name, so renaming it would compare it with
        // its unused count of 0.
        if (std::string(c.name).starts_with("crossing")) {
            EXPECT_GE(p.count, 5u);
            // Cutting a convex polygon with one plane adds at most one vertex, so three corners
            // and the six planes of the box give at most 3 + 6 = 9.
            EXPECT_LE(p.count, 9u);
        } else {
            EXPECT_EQ(p.count, c.count);
        }
        for (uint32_t k = 0; k < p.count; ++k) {
            const auto f = unit_frame();
            // Whatever the count, no vertex may lie outside the frame; the margin covers rounding
            // at the computed intersections.
            EXPECT_LE(std::fabs(f.local_x(p.v[k])), 1.0001f);
            EXPECT_LE(std::fabs(f.local_z(p.v[k])), 1.0001f);
            EXPECT_LE(std::fabs(p.v[k].y), 1.0001f);
        }
    }
    // A yawed frame: its world box holds its four turned corners.
    DecalFrame yawed = unit_frame();
    yawed.cos = std::cos(0.5f);
    yawed.sin = std::sin(0.5f);
    const auto [lo, hi] = yawed.gather_aabb();
    // At a yaw of 0.5 the corner of the unit square reaches cos + sin, about 0.878 + 0.479 =
    // 1.357. Yaw leaves the vertical range alone, hence the exact check of lo.y.
    EXPECT_NEAR(hi.x, std::cos(0.5f) + std::sin(0.5f), 1e-5f);
    EXPECT_EQ(lo.y, -1.0f);
}

// A flat 8 × 8 ground quad at height y, as a receiver mesh.
coll::MeshCollider ground(float y) {
    // Both triangles are wound so that their normals point up: for the first, (8, 0, 8) × (8, 0,
    // 0) gives (0, 64, 0).
    coll::MeshData d{{{-4, y, -4}, {4, y, -4}, {4, y, 4}, {-4, y, 4}}, {{{0, 2, 1}}, {{0, 3, 2}}}};
    return *coll::build_mesh_collider(d);
}

TEST(DecalProject, ReceiversOnlyAndEmptyFrames) {
    coll::CollisionWorld cw;
    const engine::Entity floor{1, 0}, other{2, 0}, box{3, 0};
    cw.add_mesh(floor, ground(0));
    // Its height of 0.5 is inside the frame's vertical range, so being left off the receiver list
    // is what keeps it out; otherwise vertices at 0.5 would fail the height check below.
    cw.add_mesh(other, ground(0.5f));  // not a receiver
    cw.add_box(box, {0, 0, 0}, {1, 1, 1});  // a receiver, but not a triangle mesh
    const WorldDecal receivers(cw, {floor, box});
    // The box counts as a receiver although it adds no triangles to the projection.
    EXPECT_EQ(receivers.receiver_count(), 2u);
    EXPECT_TRUE(receivers.receives(floor));
    EXPECT_FALSE(receivers.receives(other));
    std::vector<EffectVertex> out;
    // Makes the texture coordinate a plain function of position, so each triangle can be checked
    // for having its callback applied to the clipped vertex and not to the original corner.
    const auto uv = [](glm::vec3 p) { return glm::vec2(p.x, p.z); };
    const auto colour = [](glm::vec3) { return glm::vec4(1); };
    ASSERT_TRUE(project_decal(out, receivers, unit_frame(), uv, colour));
    ASSERT_EQ(out.size() % 3, 0u);
    float area = 0;
    for (size_t i = 0; i < out.size(); i += 3) {
        EXPECT_EQ(out[i].position.y, 0.0f) << "only the receiver's triangles";
        // Adds up half the cross product of each triangle's edges. A gap would bring the sum below
        // 2 × 2 = 4, and triangles emitted twice would push it above.
        area += 0.5f * glm::length(glm::cross(out[i + 1].position - out[i].position, out[i + 2].position - out[i].position));
        EXPECT_EQ(out[i].uv, glm::vec2(out[i].position.x, out[i].position.z));
    }
    EXPECT_NEAR(area, 4.0f, 1e-4f) << "the frame's 2 × 2 square, exactly covered";
    DecalFrame flat = unit_frame();
    flat.x_max = flat.x_min;
    EXPECT_FALSE(project_decal(out, receivers, flat, uv, colour)) << "zero width projects nothing";
}

quarnel_m2::models::types::GroundQuad quad(float half) {
    quarnel_m2::models::types::GroundQuad q;
    // The corners lie in the z = 0 plane of model space and run along x first, then y. Each uv
    // belongs to the corner at the same index, so both lists have to be reordered together.
    q.corners = {{{-half, -half, 0}, {half, -half, 0}, {-half, half, 0}, {half, half, 0}}};
    q.uvs = {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
    q.color = {1, 0.5f, 0.25f};
    return q;
}

TEST(GroundFx, SpawnTables) {
    struct Case {
        uint8_t cls;
        bool additive;
        EffectBlend blend;
    };
    // The last row shows that the additive flag wins over the class: 3 alone multiplies, 3 with
    // the flag adds.
    const Case blends[] = {{0, false, EffectBlend::Opaque}, {1, false, EffectBlend::Alpha}, {2, false, EffectBlend::Alpha},
                           {3, false, EffectBlend::Multiply}, {4, false, EffectBlend::Mod2x}, {5, false, EffectBlend::Add},
                           {11, false, EffectBlend::Multiply}, {3, true, EffectBlend::Add}};
    for (const auto& c : blends) EXPECT_EQ(ground_fx::blend_of(c.cls, c.additive), c.blend) << int(c.cls) << c.additive;
    const EffectFog fogs[] = {EffectFog::Scene, EffectFog::Black, EffectFog::White, EffectFog::Grey, EffectFog::Off, EffectFog::Scene};
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(ground_fx::fog_of(i), fogs[i]) << i;
    // The corner layout of a model's ground quad is stored from corner 2; a quad whose corners run
    // down the columns first keeps its order.
    EXPECT_EQ(ground_fx::corner_order(quad(1).corners), (std::array<uint32_t, 4>{2, 3, 0, 1}));
    std::array<quarnel_m2::Vec3, 4> columns{{{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}}};
    EXPECT_EQ(ground_fx::corner_order(columns), (std::array<uint32_t, 4>{0, 1, 2, 3}));
    const auto d = ground_fx::make_ground_fx_decal({}, 1, false, 0, nullptr, 0, quad(1), engine::Entity{4, 0}, glm::mat4(1));
    EXPECT_EQ(d.corners[1], glm::vec3(-1, 0, -1)) << "stored corner 1 is corner 3, served (1, 1, 0), in engine axes";
    // The uv moves with its corner: source corner 3 carries (1, 1).
    EXPECT_EQ(d.uvs[1], glm::vec2(1, 1));
    // NaN compares unequal to everything, itself included, so the first comparison with the cache
    // cannot pass for an unchanged quad.
    EXPECT_TRUE(std::isnan(d.cached_corners[0]));
}

TEST(GroundFx, ProjectsOnChangeAndFadesWithHeight) {
    coll::CollisionWorld cw;
    const engine::Entity floor{1, 0};
    cw.add_mesh(floor, ground(0));
    const WorldDecal one(cw, {floor});
    auto d = ground_fx::make_ground_fx_decal({}, 1, false, 0, nullptr, 0, quad(1), engine::Entity{4, 0}, glm::mat4(1));
    // Anchor 1 yard above the floor: H = 2, the floor ½ H below the centre gets alpha 2/3.
    const glm::mat4 above = glm::translate(glm::mat4(1), glm::vec3(0, 1, 0));
    EXPECT_TRUE(ground_fx::reproject(d, above, one)) << "a fresh decal always projects";
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(d.vertices.empty());
    for (const auto& v : d.vertices) EXPECT_NEAR(v.color.a, 2.0f / 3.0f, 1e-5f);
    // Neither the transform nor the collision world has changed since the last call, so the cached
    // vertices are kept.
    EXPECT_FALSE(ground_fx::reproject(d, above, one)) << "still, over the same ground";
    coll::CollisionWorld cw2;
    cw2.add_mesh(floor, ground(0));
    // The transform stays the same, so a new projection can be due only to the changed ground. The
    // added floor is 4 yards above the anchor, beyond H = 2, so the vertices in d still come from
    // the lower floor.
    cw2.add_mesh(engine::Entity{2, 0}, ground(5));
    EXPECT_TRUE(ground_fx::reproject(d, above, WorldDecal(cw2, {floor, engine::Entity{2, 0}}))) << "new ground re-projects";

    // Ground more than H away receives nothing; a sliver of a quad projects nothing.
    auto high = ground_fx::make_ground_fx_decal({}, 1, false, 0, nullptr, 0, quad(1), engine::Entity{4, 0}, glm::mat4(1));
    // The anchor is 2.5 yards above the floor while H is 2 for this quad, so the floor is out of
    // reach.
    ground_fx::reproject(high, glm::translate(glm::mat4(1), glm::vec3(0, 2.5f, 0)), one);
    EXPECT_TRUE(high.vertices.empty());
    auto sliver = ground_fx::make_ground_fx_decal({}, 1, false, 0, nullptr, 0, quad(0.0004f), engine::Entity{4, 0}, glm::mat4(1));
    // The anchor sits right on the floor here, so the quad's width of 0.0008 is what rules it out
    // and not the distance.
    ground_fx::reproject(sliver, glm::mat4(1), one);
    EXPECT_TRUE(sliver.vertices.empty());

    // Drawn as one decal triangle list with the tint and the fade.
    EffectQuads q;
    ground_fx::draw_decal(d, engine::Entity{9, 0}, engine::Entity{1, 0}, 0, 0.5f, q);
    ASSERT_EQ(q.draws.size(), 1u);
    EXPECT_TRUE(q.draws[0].tris);
    EXPECT_EQ(q.draws[0].depth_bias, kDecalDepthBias);
    EXPECT_EQ(q.draws[0].sort_bias, sort_bias::ground_fx);
    // The stored alpha of 2/3 is multiplied by the 0.5 passed to draw_decal, giving 1/3. The fade
    // touches alpha alone, so the tint below is compared exactly.
    EXPECT_NEAR(q.vertices[0].color.a, 1.0f / 3.0f, 1e-5f);
    EXPECT_EQ(glm::vec3(q.vertices[0].color), glm::vec3(1, 0.5f, 0.25f));
}

}  // namespace
