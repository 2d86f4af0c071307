/*
 * Checks the shared submesh helpers: building a compact submesh from indices into a larger vertex
 * source, recognising flat ground quads and billboard cards, and sampling a looping scale curve.
 * Vertices are made by hand or by small functions, so each expected value can be worked out from
 * the input.
 */
#include "quarnel_m2/models/types.hpp"

#include <gtest/gtest.h>

namespace {

using namespace quarnel_m2;
using namespace quarnel_m2::models::types;

// Vertex i sits at x = i, so a position in the result tells which source vertex it came from.
VertexSource grid(size_t n) {
    return {n, [](uint32_t i) { return SourceVertex{{float(i), 0, 0}, {0, 0, 1}, {0, 0}, {1, 1, 1, 1}}; }};
}

TEST(RemapSubmesh, ListsSourcesInFirstUseOrder) {
    const std::vector<uint32_t> idx{7, 3, 7, 9, 3, 1};
    auto r = remap_submesh(idx, grid(10), "t.blp", 2, true, false, true);
    ASSERT_TRUE(r);
    // A vertex gets the next free number when first met: 7 becomes 0, 3 becomes 1, 9 becomes 2 and
    // 1 becomes 3. Repeats reuse their number, so entry k names the source of new vertex k.
    EXPECT_EQ(r->source_vertices, (std::vector<uint32_t>{7, 3, 9, 1}));
    EXPECT_EQ(r->submesh.indices, (std::vector<uint32_t>{0, 1, 0, 2, 1, 3}));
    EXPECT_EQ(r->submesh.positions[2], (Vec3{9, 0, 0}));
    EXPECT_EQ(r->submesh.texture, "t.blp");
    EXPECT_TRUE(r->submesh.two_sided && r->submesh.unlit && !r->submesh.interior);
    EXPECT_EQ(r->submesh.wmo_batch_class, 0xFF);
    EXPECT_TRUE(r->submesh.joints.empty());
    auto empty = remap_submesh({}, grid(0), std::nullopt, 0, false, false, false);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->submesh.positions.empty() && empty->submesh.indices.empty());
    // An index beyond the source is refused, not read.
    const std::vector<uint32_t> bad{0, 1, 10};
    auto refused = remap_submesh(bad, grid(10), std::nullopt, 0, false, false, false);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().to_string(), "submesh index 10 out of range (10 source vertices)");
}

TEST(RemapSubmesh, WmoSourceFillsMissingNormalsAndColours) {
    const std::vector<Vec3> pos{{0, 0, 0}, {1, 0, 0}};
    // One normal and one colour for two positions: vertex 1 has to fall back to the normal (0, 1,
    // 0), white and a zero uv instead of reading past the end.
    const std::vector<Vec3> normals{{0, 0, 1}};
    const std::vector<std::array<uint8_t, 4>> bgra{{0, 0, 255, 255}};
    auto src = wmo_vertex_source(pos, normals, {}, bgra);
    EXPECT_EQ(src.at(0).color, (Vec4{1, 0, 0, 1}));
    EXPECT_EQ(src.at(1).normal, (Vec3{0, 1, 0}));
    EXPECT_EQ(src.at(1).color, (Vec4{1, 1, 1, 1}));
    EXPECT_EQ(src.at(1).uv, (Vec2{0, 0}));
}

// Expects four positions, to match the four uvs. All corners are bound fully to bone 3, which a
// ground quad requires.
RenderSubmesh card(std::vector<Vec3> pos) {
    RenderSubmesh s;
    s.positions = std::move(pos);
    s.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    s.joints.assign(4, {3, 0, 0, 0});
    s.weights.assign(4, {1, 0, 0, 0});
    return s;
}

TEST(GroundQuad, RecognisesFlatCards) {
    auto at = [](float z) { return card({{0, 0, z}, {2, 0, z}, {0, 1, z}, {2, 1, z}}); };
    EXPECT_TRUE(ground_quad(at(0.5f)));
    // The quad hovers at 0.5, above the limit of 0.4 given here. Lying below the ground, even by
    // 0.02, also rules it out.
    EXPECT_FALSE(ground_quad_hover(at(0.5f), 0.4f));
    EXPECT_FALSE(ground_quad(at(-0.02f)));
    // Listed in any order, the corners come back in min/max order with their uvs.
    auto shuffled = card({{2, 1, 0}, {0, 0, 0}, {2, 0, 0}, {0, 1, 0}});
    auto q = ground_quad(shuffled);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->corners[0], (Vec3{0, 0, 0}));
    EXPECT_EQ(q->corners[3], (Vec3{2, 1, 0}));
    // Corner (2, 1) was listed first, so it brings along the first uv.
    EXPECT_EQ(q->uvs[3], (Vec2{0, 0}));
    EXPECT_EQ(q->bone, 3);
    EXPECT_EQ(q->color, (Vec3{1, 1, 1}));
    EXPECT_FALSE(ground_quad(card({{0, 0, 0}, {0, 0, 0}, {2, 1, 0}, {2, 0, 0}})));  // two on one corner
    EXPECT_FALSE(ground_quad(card({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 1, 0}})));  // one mid-edge
    auto soft = at(0);
    // One corner that is not fully bound to the bone is enough to refuse the quad.
    soft.weights[1][0] = 0.99f;
    EXPECT_FALSE(ground_quad(soft));
}

TEST(PlaneNormal, FlatnessAndFacing) {
    RenderSubmesh s;
    // A y of 0.04 still counts as flat and 0.05 does not. The result is the first normal as it
    // stands; an average would have y = 0.02.
    s.normals = {{0, 0, 1}, {0, 0.04f, 1}};
    EXPECT_EQ(plane_normal(s), (Vec3{0, 0, 1}));
    s.normals = {{0, 0, 1}, {0, 0.05f, 1}};
    EXPECT_FALSE(plane_normal(s));
    s.normals = {{-1, 0, 0}, {-1, 0, 0}};
    EXPECT_FALSE(billboard_card_faces_away(s));  // no billboard
    s.billboard = Billboard{};
    EXPECT_TRUE(billboard_card_faces_away(s));
}

TEST(BoneScaleAnim, SamplesLooping) {
    BoneScaleAnim a{{{0, {1, 1, 1}}, {1000, {2, 2, 2}}}, 2000, true};
    EXPECT_EQ(a.sample(500), (Vec3{1.5f, 1.5f, 1.5f}));
    // 2500 wraps at the period of 2000 to 500. At 1500, past the last key, the last value holds
    // until the loop restarts.
    EXPECT_EQ(a.sample(2500), (Vec3{1.5f, 1.5f, 1.5f}));
    EXPECT_EQ(a.sample(1500), (Vec3{2, 2, 2}));
    a.interpolated = false;
    EXPECT_EQ(a.sample(500), (Vec3{1, 1, 1}));
    // A period of 0 cannot be wrapped, so the first key is used at any time.
    a.period = 0;
    a.interpolated = true;
    EXPECT_EQ(a.sample(700), (Vec3{1, 1, 1}));
    EXPECT_EQ(BoneScaleAnim{}.sample(3), (Vec3{1, 1, 1}));
}

}  // namespace
