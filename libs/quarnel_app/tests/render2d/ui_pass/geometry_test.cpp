// Crop, texture-coordinate interpolation, rotation and explicit corners of one interface quad.
#include "quarnel_app/render2d/ui_pass/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/render/mesh.hpp"

namespace quarnel_app::ui_pass {
namespace {

// Checks how quad_geometry turns one quad into four positions and four texture coordinates, or
// into nothing when the crop leaves no area. The rectangle is cropped first, the texture
// coordinates are interpolated at the new corners, and the rotation comes last; explicit corners
// bypass all of this. Corners run top-left, top-right, bottom-right, bottom-left with y pointing
// down, and the expected values rely on that order. Computed results are compared with a small
// tolerance, corner by corner, so a failure names the row and the corner.
void expect_near(const UiCorners& got, const UiCorners& want, const char* what) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-5f) << what << " corner " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-5f) << what << " corner " << i;
    }
}

// Builds corners in the order the geometry uses; it serves for positions and texture coordinates
// alike.
UiCorners box(float x0, float y0, float x1, float y1) { return {glm::vec2{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

TEST(UiQuadGeometry, CropsRectangleAndTextureCoordinates) {
    struct Case {
        const char* name;
        UiRect rect;
        std::optional<UiRect> clip;
        std::optional<UiCorners> positions;  // none: the quad is dropped
        UiCorners uvs{};
    };
    // For the right-half row, the crop leaves (20, 20, 30, 30) of a quad 20 wide and 40 high, so u
    // starts at (20 − 10) / 20 = 0.5 and v ends at (30 − 20) / 40 = 0.25. The area test belongs to
    // the clip: an empty rectangle is dropped with a clip but kept without one. A NaN clip edge
    // leaves the quad's own edge in place.
    const Case cases[] = {
        {"no clip keeps the rectangle", {10, 20, 30, 60}, std::nullopt, box(10, 20, 30, 60), kUnitUvs},
        {"clip covering all", {10, 20, 30, 60}, UiRect{0, 0, 100, 100}, box(10, 20, 30, 60), kUnitUvs},
        {"clip takes the right half and the top quarter", {10, 20, 30, 60}, UiRect{20, 0, 100, 30}, box(20, 20, 30, 30),
         box(0.5f, 0, 1, 0.25f)},
        {"clip outside", {10, 20, 30, 60}, UiRect{40, 0, 50, 100}, std::nullopt},
        {"clip touching an edge leaves no area", {10, 20, 30, 60}, UiRect{30, 0, 50, 100}, std::nullopt},
        {"clipped quad without area", {10, 20, 10, 60}, UiRect{0, 0, 100, 100}, std::nullopt},
        {"unclipped quad without area is kept", {10, 20, 10, 60}, std::nullopt, box(10, 20, 10, 60), kUnitUvs},
        {"inverted rectangle with a clip", {30, 20, 10, 60}, UiRect{0, 0, 100, 100}, std::nullopt},
        {"a NaN clip edge is no bound", {10, 20, 30, 60}, UiRect{NAN, 0, 100, 100}, box(10, 20, 30, 60), kUnitUvs},
    };
    for (const Case& c : cases) {
        UiQuad q;
        q.rect = c.rect;
        q.clip = c.clip;
        const auto g = quad_geometry(q);
        ASSERT_EQ(g.has_value(), c.positions.has_value()) << c.name;
        // Both sides agree that the quad is dropped, so there are no corners left to compare.
        if (!g) continue;
        expect_near(g->positions, *c.positions, c.name);
        expect_near(g->uvs, c.uvs, c.name);
    }
}

TEST(UiQuadGeometry, InterpolatesTextureCoordinatesBilinearly) {
    // A skewed set of corners, which an affine map could not reproduce.
    const UiCorners uvs{glm::vec2{0, 0}, {1, 0}, {2, 2}, {0, 1}};
    struct Case {
        float s, t;
        glm::vec2 want;
    };
    // Take s = 0.25, t = 0.5: the top edge gives (0.25, 0), the bottom edge (0.5, 1.25), and
    // halfway between them lies (0.375, 0.625).
    const Case cases[] = {
        {0, 0, {0, 0}}, {1, 0, {1, 0}}, {1, 1, {2, 2}}, {0, 1, {0, 1}},
        {0.5f, 0.5f, {0.75f, 0.75f}},   // the mean of the four
        {0.5f, 1, {1, 1.5f}},           // along the bottom edge
        {0.25f, 0.5f, {0.375f, 0.625f}},
    };
    for (const Case& c : cases) {
        const glm::vec2 got = interpolate_uv(uvs, c.s, c.t);
        EXPECT_FLOAT_EQ(got.x, c.want.x) << c.s << "," << c.t;
        EXPECT_FLOAT_EQ(got.y, c.want.y) << c.s << "," << c.t;
    }
    // A crop samples the same map.
    UiQuad q;
    q.rect = {0, 0, 40, 40};
    q.uvs = uvs;
    // The clip cuts 10 of 40 units from the left and 20 of 40 from the top, so the new corners sit
    // at s = 0.25 and t = 0.5 of the original map, while the bottom-right corner keeps its own
    // coordinates.
    q.clip = UiRect{10, 20, 40, 40};
    const auto g = quad_geometry(q);
    ASSERT_TRUE(g);
    expect_near(g->uvs, {interpolate_uv(uvs, 0.25f, 0.5f), interpolate_uv(uvs, 1, 0.5f), uvs[2], interpolate_uv(uvs, 0.25f, 1)}, "crop");
}

TEST(UiQuadGeometry, RotatesAboutTheCroppedCentreInTheYDownFrame) {
    constexpr float half_pi = std::numbers::pi_v<float> / 2;
    struct Case {
        const char* name;
        float rotation;
        std::optional<UiRect> clip;
        UiCorners want;
    };
    // A quarter turn sends an offset (x, y) from the centre to (−y, x). Around the centre (2, 1)
    // the top-left offset (−2, −1) becomes (1, −2), which is the point (3, −1).
    const Case cases[] = {
        {"none", 0, std::nullopt, box(0, 0, 4, 2)},
        // A quarter turn in a y-down frame turns clockwise on screen: top-left goes to top-right.
        {"quarter turn", half_pi, std::nullopt, {glm::vec2{3, -1}, {3, 3}, {1, 3}, {1, -1}}},
        {"half turn", 2 * half_pi, std::nullopt, {glm::vec2{4, 2}, {0, 2}, {0, 0}, {4, 0}}},
        // The centre is that of the cropped rectangle (2, 0, 4, 2), centre (3, 1).
        {"quarter turn after a crop", half_pi, UiRect{2, -5, 10, 10}, {glm::vec2{4, 0}, {4, 2}, {2, 2}, {2, 0}}},
    };
    for (const Case& c : cases) {
        UiQuad q;
        q.rect = {0, 0, 4, 2};
        q.rotation = c.rotation;
        q.clip = c.clip;
        const auto g = quad_geometry(q);
        ASSERT_TRUE(g) << c.name;
        expect_near(g->positions, c.want, c.name);
    }
}

TEST(UiQuadGeometry, ExplicitCornersIgnoreRectClipAndRotation) {
    UiQuad q;
    q.rect = {0, 0, 10, 10};
    q.clip = UiRect{100, 100, 200, 200};  // would drop the quad
    q.rotation = 1.0f;
    q.corners = UiCorners{glm::vec2{1, 2}, {9, 3}, {8, 7}, {2, 6}};
    q.uvs = box(0.1f, 0.2f, 0.3f, 0.4f);
    const auto g = quad_geometry(q);
    ASSERT_TRUE(g);
    // Compared exactly, since given corners and their texture coordinates pass through without
    // arithmetic.
    EXPECT_EQ(g->positions, *q.corners);
    EXPECT_EQ(g->uvs, q.uvs);
}

TEST(UiQuadGeometry, TileQuadMeshIsAUnitRectangleAboutTheOrigin) {
    const engine::Mesh mesh = tile_quad_mesh();
    // This local hides the corner helper of the same name for the rest of the test.
    const auto box = mesh.compute_aabb();
    ASSERT_TRUE(box);
    // The extent is one unit centred on the origin and flat in z, so a transform's scale is
    // directly the drawn size.
    EXPECT_EQ(box->min(), glm::vec3(-0.5f, -0.5f, 0));
    EXPECT_EQ(box->max(), glm::vec3(0.5f, 0.5f, 0));
    // Six indices are the two triangles of one rectangle.
    EXPECT_EQ(mesh.indices().size(), 6u);
    EXPECT_TRUE(mesh.has(engine::mesh_attr::UV0.id));
}

}  // namespace
}  // namespace quarnel_app::ui_pass
