/*
 * Checks two kinds of measurement: a summary of what an M2 model animates, and how far its drawn
 * triangles reach across a camera's view. The summary tests write model bytes with the builder.
 * The extent tests fill submeshes by hand and view them from x = -5, so expected sizes follow from
 * dividing by the distance: a half size of 1 at distance 5 appears as 0.2.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "quarnel_m2/models/anim_summary.hpp"
#include "quarnel_m2/models/art_extent.hpp"
#include "tests/fixtures/m2_builder.hpp"

namespace {

using namespace quarnel_m2;
using namespace quarnel_m2::models;
using namespace quarnel_fixtures;
namespace h = quarnel_fixtures::m2_header;

// The bones form a chain: bone 0 moves within a sequence, bone 1 turns on a global clock and bone
// 2 has no track. An emitter on bone 2 must pick up both kinds of motion from its parents.
TEST(AnimSummary, CountsMovingBonesEmittersAndTracks) {
    M2Builder b;
    b.u32_array(h::global_sequences, {2000});
    M2BoneSpec grand;
    grand.translation = M2TrackSpec::vec3({{0, {0, 0, 0}}, {500, {1, 0, 0}}});
    M2BoneSpec parent;
    parent.parent = 0;
    parent.rotation = M2TrackSpec::quat({{0, {0, 0, 0, 1}}, {100, {0, 0, 1, 0}}}).global(0);
    M2BoneSpec leaf;
    leaf.parent = 1;
    b.bones({grand, parent, leaf});
    // The first two sequences share id 5, which is what first_id_sequences counts.
    b.sequences({{5, 0, 1000}, {5, 1000, 2000}, {6, 2000, 3000}});
    b.colors({{M2TrackSpec::vec3({{0, {1, 1, 1}}, {9, {1, 1, 1}}}), M2TrackSpec::fix16({{0, 0.5f}, {9, 0.5f}})}});
    b.transparencies({M2TrackSpec::fix16({{0, 0}, {9, 1}})});
    const uint32_t e = b.particle_emitters(1);
    // The emitter's bone index is stored at offset 0x14 of its record.
    b.put_u16(e + 0x14, 2);
    b.put_u32(h::texture_transforms, 0);
    auto s = anim_summary::parse_m2_animation_summary(b.build());
    ASSERT_TRUE(s) << s.error().to_string();
    EXPECT_EQ(s->animation_count, 3u);
    EXPECT_EQ(s->first_id_sequences, 2u);
    // Bone 1 is left out here because its track runs on the global clock; it is listed in
    // global_channels, with R for rotation and the 2000 ms period.
    EXPECT_EQ(s->animated_bones, 1u);
    EXPECT_TRUE(s->first_moves);
    ASSERT_EQ(s->global_channels.size(), 1u);
    EXPECT_EQ(s->global_channels[0], (std::tuple<uint16_t, std::string, uint32_t>{1, "R", 2000}));
    ASSERT_EQ(s->emitter_links.size(), 1u);
    EXPECT_TRUE(s->emitter_links[0].on_animated_bone);  // the grandparent moves
    EXPECT_TRUE(s->emitter_links[0].on_global_bone);
    EXPECT_EQ(s->color_alpha_tracks, 1u);
    EXPECT_EQ(s->animated_color_alphas, 0u);  // two equal keys
    EXPECT_EQ(s->animated_colors, 1u);        // two keys count, equal or not
    EXPECT_EQ(s->animated_transparencies, 1u);

    M2Builder still;
    auto none = anim_summary::parse_m2_animation_summary(still.build());
    EXPECT_EQ(none->animation_count, 0u);
    EXPECT_FALSE(none->first_moves);
    EXPECT_EQ(anim_summary::parse_m2_animation_summary({}).error().to_string(), "parsing M2: not an MD20 model");
}

// The counts are four bytes long at offsets 116 and 308, so they need 120 and 312 bytes. One byte
// less gives 0 and not a partial value.
TEST(AnimSummary, HeaderCounts) {
    M2Builder b(256, 312);
    b.put_u32(116, 3);
    b.put_u32(308, 7);
    auto f = b.build();
    EXPECT_EQ(anim_summary::m2_ribbon_emitter_count(f), 7u);
    EXPECT_EQ(anim_summary::m2_texture_transform_count(f), 3u);
    f.resize(311);
    EXPECT_EQ(anim_summary::m2_ribbon_emitter_count(f), 0u);
    f.resize(119);
    EXPECT_EQ(anim_summary::m2_texture_transform_count(f), 0u);
}

using art_extent::ClipTriangle;
using art_extent::EyeFrame;
using art_extent::Grid;
using types::RenderSubmesh;

TEST(ArtExtent, TableAndAuthoredHeight) {
    // Names must match in case, and a name that is not in the table gives no value.
    EXPECT_EQ(art_extent::shipped_glue_art_extent("MainMenu"), (std::pair{0.7431f, 0.5067f}));
    EXPECT_FALSE(art_extent::shipped_glue_art_extent("mainmenu"));
    EXPECT_FALSE(art_extent::shipped_glue_art_extent("Gnome"));
    // An angle of 1.0 gives a half angle of 0.3, not 0.5.
    EXPECT_NEAR(art_extent::authored_half_height(1.0f), std::tan(0.3f), 1e-6);
}

// Looks along +x from five units before the origin, so a point with x = 0 has depth 5. Roll is in
// radians.
records::M2CameraPose looking_along_x(float roll = 0) {
    records::M2CameraPose p;
    p.position = {-5, 0, 0};
    p.target = {0, 0, 0};
    p.near_clip = 0.5f;
    p.roll = roll;
    return p;
}

TEST(ArtExtent, EyeFrameAndNearClipping) {
    records::M2CameraPose down;
    down.position = {0, 0, 5};
    // Looking straight down is parallel to the world's up axis, which leaves no sideways direction
    // to build a frame from.
    EXPECT_FALSE(EyeFrame::of(down));
    auto f = EyeFrame::of(looking_along_x());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->forward, (Vec3{1, 0, 0}));
    EXPECT_EQ(f->up, (Vec3{0, 0, 1}));
    // Eye coordinates are sideways, up and depth: one unit up, five ahead.
    EXPECT_EQ(f->to_eye({0, 0, 1}), (Vec3{0, 1, 5}));
    auto rolled = EyeFrame::of(looking_along_x(3.14159265f / 2));
    EXPECT_NEAR(rolled->up[1], -1.0f, 1e-5);

    // Each corner holds an eye position followed by its uv, and the near plane is at depth 1. One
    // corner in front leaves a smaller triangle, two leave a four-sided shape that is split into
    // two triangles, and none leaves nothing.
    const ClipTriangle one_in{{{0, 0, 2, 0, 0}, {1, 0, -1, 0, 0}, {0, 1, -1, 0, 0}}};
    EXPECT_EQ(art_extent::clip_near(one_in, 1).size(), 1u);
    const ClipTriangle two_in{{{0, 0, 2, 0, 0}, {1, 0, 2, 0, 0}, {0, 1, -1, 0, 0}}};
    const auto two = art_extent::clip_near(two_in, 1);
    ASSERT_EQ(two.size(), 2u);
    // A corner made by the cut lies exactly on the near plane.
    EXPECT_EQ(two[0][2][2], 1.0f);
    const ClipTriangle behind{{{0, 0, -2, 0, 0}, {1, 0, -1, 0, 0}, {0, 1, -1, 0, 0}}};
    EXPECT_TRUE(art_extent::clip_near(behind, 1).empty());
}

TEST(ArtExtent, FootprintCountsAndRanges) {
    RenderSubmesh quad;
    quad.positions = {{0, -1, -1}, {0, 1, -1}, {0, -1, 1}, {0, 1, 1}, {-9, 0, 0}};
    // Five triangles: two that form the quad, one of them again with the opposite winding, one
    // wholly behind the eye, and one with index 9, which has no vertex and is not counted at all.
    quad.indices = {0, 1, 2, 2, 1, 3, 0, 2, 1, 4, 4, 4, 9, 0, 1};
    auto fp = art_extent::batch_footprint(quad, looking_along_x());
    EXPECT_EQ(fp.front_triangles + fp.culled_triangles, 3u);
    EXPECT_EQ(fp.behind_triangles, 1u);
    ASSERT_TRUE(fp.x_range);
    // y runs from -1 to 1 at distance 5, so from -0.2 to 0.2 on screen.
    EXPECT_NEAR(fp.x_range->second - fp.x_range->first, 0.4f, 1e-5);
    RenderSubmesh back;
    back.positions = {{-9, 0, 0}, {-8, 1, 0}, {-8, 0, 1}};
    back.indices = {0, 1, 2};
    auto b = art_extent::batch_footprint(back, looking_along_x());
    EXPECT_EQ(b.behind_triangles, 1u);
    EXPECT_FALSE(b.x_range);

    // A signed area that is NaN is not at or below 0: the triangle faces the eye.
    RenderSubmesh nan_area;
    nan_area.positions = {{0, std::nanf(""), -1}, {0, 1, -1}, {0, -1, 1}};
    nan_area.indices = {0, 1, 2};
    auto n = art_extent::batch_footprint(nan_area, looking_along_x());
    EXPECT_GE(n.front_triangles, 1u);
    EXPECT_EQ(n.culled_triangles, 0u);
}

TEST(ArtExtent, GridPaintAndHalfExtent) {
    Grid empty(1);
    EXPECT_EQ(empty.half_extent(0, 0.01f), 0.0f);
    Grid g(1);
    for (int r = 0; r < Grid::size; ++r)
        for (int c = 1014; c <= 1033; ++c) g.mark(r, c);
    EXPECT_NEAR(g.half_extent(0, 0.01f), 9.5f * g.cell_width, 1e-7);

    // A two-sided quad at distance 5 spanning y, z in [-1, 1]: a square of half size 0.2.
    RenderSubmesh quad;
    quad.positions = {{0, -1, -1}, {0, 1, -1}, {0, -1, 1}, {0, 1, 1}};
    quad.uvs = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    quad.indices = {0, 1, 2, 2, 1, 3};
    quad.two_sided = true;
    const auto frame = *EyeFrame::of(looking_along_x());
    Grid painted(1);
    painted.paint_batch(quad, frame, 0.5f, nullptr);
    // Edges are only known to the nearest cells, hence a tolerance of two cells.
    EXPECT_NEAR(painted.half_extent(0, 0.01f), 0.2f, 2 * painted.cell_width);
    EXPECT_NEAR(painted.half_extent(1, 0.01f), 0.2f, 2 * painted.cell_height);

    // A mask whose left half is transparent covers only the right half.
    art_extent::AlphaMask mask{{0, 255}, 2, 1};
    Grid masked(1);
    masked.paint_batch(quad, frame, 0.5f, &mask);
    EXPECT_EQ(masked.half_extent(0, 0.01f), 0.0f);  // the run on one side is empty
    // The two columns lie on either side of the centre, and just one of them may be painted.
    EXPECT_TRUE(masked.covered(1024, 1030) != masked.covered(1024, 1017));
    // An empty mask lets nothing through, whereas a null pointer means there is no mask and the
    // whole triangle is painted.
    art_extent::AlphaMask none{{}, 0, 0};
    Grid blank(1);
    blank.paint_batch(quad, frame, 0.5f, &none);
    EXPECT_EQ(blank.half_extent(1, 0.01f), 0.0f);

    // A vertex on the eye plane projects to infinity: the triangle is skipped, nothing overflows.
    RenderSubmesh wild = quad;
    wild.positions[3] = {-5, 1e30f, 1e30f};
    Grid w(1);
    // With a near distance of 0, clipping does not keep a vertex of depth 0 away from the
    // division. These last calls have no expectation: they pass by returning.
    w.paint_batch(wild, frame, 0.0f, &mask);
    RenderSubmesh nan_quad = quad;
    nan_quad.positions[0] = {NAN, 0, 0};
    w.paint_batch(nan_quad, frame, 0.5f, nullptr);
}

}  // namespace
