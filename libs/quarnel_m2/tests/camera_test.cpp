/*
 * Checks camera reading on small models built in memory: short files, still poses, moving cameras
 * and the portrait lookup. Each test puts camera specs on a builder, writes the bytes with build
 * and compares what the readers return. A change to the builder shows up only in the next build,
 * not in bytes already taken.
 */
#include "quarnel_m2/camera.hpp"

#include <gtest/gtest.h>

#include "quarnel_m2/models/records.hpp"
#include "tests/fixtures/m2_builder.hpp"

namespace {

using namespace quarnel_m2;
using namespace quarnel_m2::models::records;
using quarnel_fixtures::M2Builder;
using quarnel_fixtures::M2CameraSpec;
using quarnel_fixtures::M2TrackSpec;
namespace h = quarnel_fixtures::m2_header;

// Spline keys carry three values each; here only the first is set and the other two are zero.
M2TrackSpec points(std::vector<std::pair<uint32_t, Vec3>> keys) {
    std::vector<std::pair<uint32_t, std::array<Vec3, 3>>> k;
    for (auto& [t, v] : keys) k.push_back({t, {v, Vec3{}, Vec3{}}});
    return M2TrackSpec::spline_vec3(k);
}
M2TrackSpec rolls(std::vector<std::pair<uint32_t, float>> keys) {
    std::vector<std::pair<uint32_t, std::array<float, 3>>> k;
    for (auto& [t, v] : keys) k.push_back({t, {v, 0, 0}});
    return M2TrackSpec::spline_f32(k);
}

TEST(Cameras, ShortFilesYieldNothing) {
    M2Builder b(256, 0x148);
    b.cameras({M2CameraSpec{}});
    b.u16_array(h::camera_lookup, {0});
    auto bytes = b.build();
    EXPECT_EQ(parse_cameras(bytes).size(), 1u);
    EXPECT_EQ(parse_camera_lookup(bytes).size(), 1u);
    // The references themselves are cut off: the same header truncated at 299 and 307 bytes.
    std::vector<uint8_t> s299(bytes.begin(), bytes.begin() + 299), s307(bytes.begin(), bytes.begin() + 307);
    EXPECT_TRUE(parse_cameras(s299).empty());
    EXPECT_TRUE(parse_camera_lookup(s307).empty());
    // A count past the end stops at the last whole record.
    b.put_u32(h::cameras, 1000);
    b.put_u32(h::camera_lookup, 0xFFFFFFFFu);
    EXPECT_EQ(parse_cameras(b.build()).size(), 1u);
    EXPECT_GE(parse_camera_lookup(b.build()).size(), 1u);
}

TEST(Cameras, StillPoseAddsBasesToFirstKeys) {
    M2Builder b;
    M2CameraSpec moving;
    moving.position_base = {1, 1, 1};
    // The base {1, 1, 1} is added to both keys, giving {2, 3, 4} and {4, 3, 2}, so time 50 lies at
    // their midpoint {3, 3, 3}.
    moving.positions = points({{0, {1, 2, 3}}, {100, {3, 2, 1}}});
    moving.targets = points({{0, {0, 0, 1}}});
    moving.target_base = {5, 0, 0};
    moving.roll = rolls({{0, 0.25f}});
    M2CameraSpec bare;
    bare.position_base = {7, 8, 9};
    M2CameraSpec rolling;
    rolling.positions = points({{0, {1, 0, 0}}});
    rolling.targets = points({{0, {0, 1, 0}}});
    rolling.roll = rolls({{0, 0}, {50, 0.5f}});
    // Differs from rolling only in having a single roll key, which is what must leave its tracks
    // unset below.
    M2CameraSpec still = rolling;
    still.roll = rolls({{0, 0.1f}});
    b.cameras({moving, bare, rolling, still});
    b.u16_array(h::camera_lookup, {1});
    auto bytes = b.build();

    auto p0 = parse_m2_camera(bytes, 0);
    ASSERT_TRUE(p0);
    EXPECT_EQ(p0->position, (Vec3{2, 3, 4}));
    EXPECT_EQ(p0->target, (Vec3{5, 0, 1}));
    EXPECT_EQ(p0->roll, 0.25f);
    EXPECT_EQ(parse_m2_camera(bytes, 1)->position, (Vec3{7, 8, 9}));  // no keys: the base alone
    EXPECT_EQ(parse_m2_camera(bytes, 1)->roll, 0.0f);
    EXPECT_FALSE(parse_m2_camera(bytes, 4));
    // The lookup's first entry is 1, so the portrait is the second camera, not the first.
    EXPECT_EQ(parse_m2_portrait_camera(bytes)->position, (Vec3{7, 8, 9}));

    auto panes = parse_m2_pane_cameras(bytes);
    ASSERT_EQ(panes.size(), 4u);
    EXPECT_TRUE(panes[0].tracks);
    EXPECT_FALSE(panes[1].tracks);
    EXPECT_TRUE(panes[2].tracks);   // only the roll moves
    EXPECT_FALSE(panes[3].tracks);  // one key each: still
    EXPECT_EQ(panes[0].at(0).position, (Vec3{2, 3, 4}));
    EXPECT_EQ(panes[0].at(50).position, (Vec3{3, 3, 3}));
    // Past the last key the pose holds there instead of wrapping round.
    EXPECT_EQ(panes[0].at(5000).position, (Vec3{4, 3, 2}));
    // Halfway between roll 0 at time 0 and 0.5 at time 50.
    EXPECT_EQ(panes[2].at(25).roll, 0.25f);
    EXPECT_EQ(panes[3].at(1234).roll, 0.1f);
}

TEST(Cameras, PortraitLookupMisses) {
    M2Builder b;
    b.cameras({M2CameraSpec{}});
    EXPECT_FALSE(parse_m2_portrait_camera(b.build()));  // empty lookup
    // An entry that names no existing camera gives no portrait, the same as an empty lookup.
    b.u16_array(h::camera_lookup, {0xFFFF});
    EXPECT_FALSE(parse_m2_portrait_camera(b.build()));
}

}  // namespace
