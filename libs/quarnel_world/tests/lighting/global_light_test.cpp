// The light buffer's record: prefix rows, the nearest 256 point lights within 300 yards, room
// gating, colour clamping, and the off-world model rows.
#include <gtest/gtest.h>

#include <cmath>

#include "quarnel_world/lighting/blob.hpp"
#include "quarnel_world/lighting/global_light.hpp"
#include "quarnel_world/lighting/sh.hpp"

namespace {

namespace lt = quarnel_world::lighting;
namespace gl = quarnel_world::lighting::global_light;

// Fields not set here keep their defaults. The numbers differ between most fields, so a value
// packed into the wrong row generally fails the comparison.
lt::GameLighting sample_lighting() {
    lt::GameLighting l;
    l.ambient = {0.1f, 0.2f, 0.3f};
    l.diffuse = {0.9f, 0.8f, 0.7f};
    l.specular = {0.5f, 0.5f, 0.4f};
    l.sun_dir = glm::normalize(glm::vec3(0.5f, -0.6f, 0.5f));
    l.fog_color = {0.55f, 0.72f, 0.92f};
    l.fog_start = 140, l.fog_end = 350;
    l.wmo_fog_color = {0.1f, 0.1f, 0.1f};
    l.wmo_fog_start = 20, l.wmo_fog_end = 80;
    l.river_shallow = {0.27f, 0.33f, 0.14f};
    l.river_shallow_alpha = 0.5f;
    l.ocean_deep = {0.04f, 0.16f, 0.28f};
    l.ocean_deep_alpha = 1.0f;
    // Read back below as the x lane of row 17.
    l.sidn_night = 0.25f;
    return l;
}

TEST(LightBuffer, PacksThePrefixRows) {
    const auto l = sample_lighting();
    // The first argument is the previous record and the last the selected point lights, both empty
    // here, so these rows come from the lighting alone.
    const auto d = gl::build_record({}, l, true, 350, {});
    const auto& r = d.rows;
    EXPECT_EQ(r[0], glm::vec4(l.ambient, 1));
    EXPECT_EQ(r[1], glm::vec4(l.diffuse, 1));
    EXPECT_EQ(r[2], glm::vec4(l.sun_dir, 1));
    EXPECT_EQ(r[3], glm::vec4(l.specular, 20));
    EXPECT_EQ(r[4], glm::vec4(l.fog_color, 1));
    EXPECT_EQ(r[5], glm::vec4(140, 350, 0, 350));
    EXPECT_EQ(r[13], glm::vec4(l.river_shallow, 0.5f));
    EXPECT_EQ(r[16], glm::vec4(l.ocean_deep, 1.0f));
    EXPECT_EQ(r[18], glm::vec4(l.wmo_fog_color, 1));
    EXPECT_EQ(r[19], glm::vec4(20, 80, 0, 0));
    // The sun as one probe sample toward it: linear and quadratic bands in rows 6-12, the constant
    // terms moved to row 17 and the ambient in the w lanes of rows 6-8.
    const lt::sh::LightSample sun{-l.sun_dir, l.diffuse};
    // Gives seven vec4 for one sample: p[0] to p[2] hold a channel's linear terms in xyz and its
    // constant in w, and p[3] to p[6] the quadratic terms.
    const auto p = lt::sh::prop_probe_coeffs({0, 0, 0}, std::span(&sun, 1));
    // c is the colour channel. For green, c = 1, row 7 must be p[1].xyz with ambient 0.2 in w, and
    // row 10 must be p[4].
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(r[6 + c], glm::vec4(glm::vec3(p[c]), l.ambient[c]));
        EXPECT_EQ(r[9 + c], p[3 + c]);
    }
    EXPECT_EQ(r[12], glm::vec4(glm::vec3(p[6]), 0));
    // The ambient occupies the w lanes of rows 6-8, so the three constants p[c].w are kept here,
    // behind sidn_night in x.
    EXPECT_EQ(r[17], glm::vec4(0.25f, p[0].w, p[1].w, p[2].w));
    EXPECT_EQ(r[20], glm::vec4(0));
    // Fog off clears both enable lanes.
    const auto off = gl::build_record({}, l, false, 350, {});
    // The w lanes of rows 4 and 18 were 1 in the record built with fog on; the flag alone changes
    // them.
    EXPECT_EQ(off.rows[4].w, 0.0f);
    EXPECT_EQ(off.rows[18].w, 0.0f);
    // The off-world rows: the same sun terms, row 17 x left 0, nothing else.
    const auto m = gl::pack_model_core_rows(l.ambient, l.diffuse, l.sun_dir);
    // This packer is given no night value, hence the 0 in x.
    EXPECT_EQ(m[17], glm::vec4(0, p[0].w, p[1].w, p[2].w));
    EXPECT_EQ(m[6], r[6]);
    EXPECT_EQ(m[3], glm::vec4(0));
    EXPECT_EQ(m[5], glm::vec4(0));
}

TEST(LightBuffer, NearestPointLightsWithinThreeHundredYards) {
    std::vector<gl::PointCandidate> lights;
    // 300 lights in range, farthest first, plus the two at the reach boundary.
    for (int i = 299; i >= 0; --i) lights.push_back({{float(i), 0, 0}, {{1, 1, 1}, 12.566371f, 5}});
    auto far_ones = lights;
    far_ones.push_back({{0, 300.0f, 0}, {}});
    far_ones.push_back({{0, 0, -299.9f}, {}});
    // All 300 lights are in range, at distances 0 to 299, so the cap decides: the 256 nearest
    // stay, x = 0 to 255.
    const auto kept = gl::select_points({0, 0, 0}, lights);
    ASSERT_EQ(kept.size(), 256u);
    // The input began with x = 299, so finding 0 in front shows the result is sorted by distance
    // and not merely filtered.
    EXPECT_EQ(kept.front().position.x, 0.0f);
    EXPECT_EQ(kept.back().position.x, 255.0f);
    EXPECT_EQ(kept.front().color, glm::vec3(1));
    const auto d = gl::build_record({}, {}, true, 350, kept);
    // Row 20 x carries the light count. The first light fills the next two rows: position with its
    // reach of 5 in w, then colour with w 0.
    EXPECT_EQ(d.rows[20].x, 256.0f);
    EXPECT_EQ(d.rows[21], glm::vec4(0, 0, 0, 5));
    EXPECT_EQ(d.rows[22], glm::vec4(1, 1, 1, 0));

    // The limit is exclusive: a light exactly 300 away is dropped, one at 299.9 stays.
    const std::vector<gl::PointCandidate> edge = {{{0, 300.0f, 0}, {}}, {{0, 0, -299.9f}, {}}};
    const auto e = gl::select_points({0, 0, 0}, edge);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].position.z, -299.9f);
    // Ties keep the given order.
    const std::vector<gl::PointCandidate> ties = {{{3, 0, 0}, {{1, 0, 0}, 1, 1}}, {{-3, 0, 0}, {{0, 1, 0}, 1, 1}}};
    // Both lights are 3 from the origin, so the sort has to be stable; otherwise the one at -3
    // could come first.
    const auto t = gl::select_points({0, 0, 0}, ties);
    EXPECT_EQ(t[0].position.x, 3.0f);
    // Measured from the camera passed in (the origin without one).
    EXPECT_TRUE(gl::select_points({1000, 0, 0}, ties).empty());
}

TEST(LightBuffer, ColoursClampAndEmptyFramesKeepOldPointRows) {
    // NaN compares false with everything, so a clamp built on std::max depends on argument order:
    // std::max(0, NaN) gives 0, but std::max(NaN, 0) gives NaN.
    EXPECT_EQ(gl::commit_raw({-1, std::nanf(""), 0.5f}), glm::vec3(0, 0, 0.5f));
    const std::vector<gl::PointCandidate> neg = {{{1, 0, 0}, {{1, 1, 1}, -3, 1}}};
    // A negative strength blackens the light but does not remove it from the selection.
    EXPECT_EQ(gl::select_points({0, 0, 0}, neg)[0].color, glm::vec3(0));
    const std::vector<gl::PointCandidate> nan_colour = {{{1, 0, 0}, {{std::nanf(""), 2, 0}, 12.566371f, 1}}};
    // Channels are clamped separately and only from below: the NaN red becomes 0 while green stays
    // at 2.
    EXPECT_EQ(gl::select_points({0, 0, 0}, nan_colour)[0].color, glm::vec3(0, 2, 0));

    const auto one = gl::build_record({}, {}, true, 350, gl::select_points({0, 0, 0}, neg));
    // Starting from the previous record, this one keeps the old light in row 21 while the count
    // drops from 1 to 0.
    const auto none = gl::build_record(one, {}, true, 350, {});
    EXPECT_EQ(none.rows[20].x, 0.0f);
    EXPECT_EQ(none.rows[21], one.rows[21]);  // only the count bounds the shader's loop
}

TEST(LightBuffer, RoomsGateLightsByTheirGroupsVisibility) {
    const std::vector<bool> vis = {false, true, false};
    struct Case {
        std::vector<uint16_t> groups;
        // A pointer, so that null can mean a missing placement. Null wins over the group rules:
        // group 1, visible in vis, is still refused without a list.
        const std::vector<bool>* visible;
        bool kept;
    };
    const Case cases[] = {
        {{0, 2}, &vis, false},  // all listed groups hidden
        {{0, 1}, &vis, true},   // one visible
        {{0, 7}, &vis, true},   // one beyond the list counts as visible
        {{1}, nullptr, false},  // the placement is gone
        {{}, &vis, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gl::rooms_admit({engine::Entity{}, c.groups}, c.visible), c.kept) << c.groups.size();
}

TEST(LightBuffer, RowsDumpHashesWholeWords) {
    gl::GameLightData d;
    const auto empty = gl::prefix_hash(d);
    // 600 / 4 - 1 is row 149.
    d.rows[600 / 4 - 1].x = 1;  // outside the prefix: no effect
    EXPECT_EQ(gl::prefix_hash(d), empty);
    // -0.0f equals 0.0f as a float but has the bits 80000000, so the hash changes only if it works
    // on bit patterns instead of values.
    d.rows[0].x = -0.0f;
    EXPECT_NE(gl::prefix_hash(d), empty);
    const auto text = gl::rows_dump(d);
    EXPECT_EQ(text.substr(0, 15), "[light] rows 0x");
    // The newlines at both ends pin the whole line: row number, the four lanes as hex words, then
    // the same lanes as decimals.
    EXPECT_NE(text.find("\n   0 80000000 00000000 00000000 00000000    -0.00000   0.00000   0.00000   0.00000\n"),
              std::string::npos);
}

}  // namespace

namespace {

namespace blob = quarnel_world::lighting::blob;

TEST(LightBlob, ModelRowsPointsAndProbe) {
    auto b = blob::LightBlob::model({0.1f, 0.2f, 0.3f}, {1, 1, 1}, {0, -1, 0});
    EXPECT_EQ(b.rows[3], glm::vec4(0, 0, 0, 20));
    EXPECT_EQ(b.rows[5], glm::vec4(0, 10000, 0, 10000));
    EXPECT_EQ(b.rows[0], glm::vec4(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(blob::LightBlob::probe_dc(b), glm::vec3(0));
    // Each builder step takes the blob and returns it, so the result must be assigned back after
    // the move.
    b = blob::LightBlob::point(std::move(b), {1, 2, 3}, 8, {-1, 0.5f, 2});
    EXPECT_EQ(b.rows[20].x, 1.0f);
    // Colours are clamped as in the light buffer: -1 becomes 0 and 2 is kept.
    EXPECT_EQ(b.points[1], glm::vec4(0, 0.5f, 2, 0));
    // With the light already added this makes 301 calls. Those past 256 add nothing, and at two
    // entries per light points stops at 512.
    for (int i = 0; i < 300; ++i) b = blob::LightBlob::point(std::move(b), {}, 1, {1, 1, 1});
    EXPECT_EQ(b.points.size(), 512u);
    EXPECT_EQ(b.rows[20].x, 256.0f);
    // 21 prefix rows and 512 point entries of 16 bytes each make 8528 bytes.
    EXPECT_EQ(b.head_bytes().size(), (21u + 512u) * 16u);
    b = blob::LightBlob::probe(std::move(b), {0.4f, 0.5f, 0.6f}, {});
    EXPECT_EQ(blob::LightBlob::probe_dc(b), glm::vec3(0.4f, 0.5f, 0.6f));
}

}  // namespace
