/*
 * Checks the conversions from parsed model records to the form the engine side uses: cameras,
 * lights, sequence facts and dependency paths. The records are filled in by hand, so no archive,
 * world or asset server is involved. Positions change axes on the way, (x, y, z) becoming (-y, z,
 * -x), which is why (1, 2, 3) is expected as (-2, 3, -1).
 */
#include <gtest/gtest.h>

#include "quarnel_assets/m2/effects.hpp"

namespace {

using namespace quarnel_assets::m2;
using quarnel_m2::M2SplineKey;

TEST(PaneCamera, StillWithoutTracksAndSampledWithThem) {
    quarnel_m2::models::records::M2PaneCamera still;
    still.position = {1, 2, 3};
    still.target = {0, 0, 1};
    still.roll = 0.25f;
    still.fov = 0.8f;
    auto cams = convert_pane_cameras({still});
    ASSERT_EQ(cams.size(), 1u);
    EXPECT_EQ(cams[0].position, glm::vec3(-2, 3, -1));
    EXPECT_FALSE(cams[0].moving);
    // Without tracks the time must not matter, up to the largest 32-bit value.
    for (uint32_t t : {0u, 500u, 0xFFFFFFFFu}) {
        const auto p = cams[0].at(t);
        EXPECT_EQ(p.position, glm::vec3(-2, 3, -1));
        EXPECT_FLOAT_EQ(p.roll, 0.25f);
        EXPECT_FLOAT_EQ(p.fov, 0.8f);
    }

    auto moving = still;
    M2CameraTracks tracks;
    tracks.position_base = {0, 0, 1};
    tracks.positions.interpolation = 1;
    tracks.positions.keys = {{0, {{0, 0, 0}, {}, {}}}, {1000, {{2, 0, 0}, {}, {}}}};
    tracks.roll.interpolation = 1;
    tracks.roll.keys = {{100, {0.5f, 0, 0}}};  // one key: its value at every time
    moving.tracks = tracks;
    cams = convert_pane_cameras({moving});
    ASSERT_TRUE(cams[0].moving);
    // Halfway between the keys at 0 and 1000 the linear offset is (1, 0, 0). The tracks replace
    // the record's own values: its target (0, 0, 1) and roll 0.25 no longer show.
    const auto p = cams[0].at(500);
    EXPECT_EQ(p.position, glm::vec3(0, 1, -1));  // base (0,0,1) + (1,0,0), mapped
    EXPECT_EQ(p.target, glm::vec3(0, 0, 0));     // no target keys: the base (0,0,0)
    EXPECT_FLOAT_EQ(p.roll, 0.5f);
    EXPECT_FLOAT_EQ(cams[0].at(0).roll, 0.5f);

    // Hermite roll between two keys with tangents, at the midpoint.
    tracks.roll.interpolation = 3;
    // A key lists value, in tangent, out tangent; the segment uses the first key's out and the
    // second key's in.
    tracks.roll.keys = {{0, {0, 0, 1}}, {1000, {1, 1, 0}}};
    moving.tracks = tracks;
    cams = convert_pane_cameras({moving});
    // 0·h00 + 1·h10 + 1·h01 + 1·h11 at f = 0.5: 0.125 + 0.5 - 0.125
    EXPECT_FLOAT_EQ(cams[0].at(500).roll, 0.5f);
}

TEST(ModelRecords, LightsAndSequenceFacts) {
    std::vector<SkeletonBone> bones(2);
    bones[1].pivot = {1, 2, 3};
    M2Light a, b, c;
    a.bone = -1;
    b.bone = 1;
    c.bone = 2;
    // With two bones, -1 names none and 2 is one past the end; both get a zero pivot instead of
    // failing.
    const auto lights = convert_lights({a, b, c}, bones);
    EXPECT_EQ(lights[0].bone_pivot, (quarnel_m2::Vec3{0, 0, 0}));
    EXPECT_EQ(lights[1].bone_pivot, (quarnel_m2::Vec3{1, 2, 3}));
    EXPECT_EQ(lights[2].bone_pivot, (quarnel_m2::Vec3{0, 0, 0}));
    EXPECT_EQ(lights[1].definition.bone, 1);

    quarnel_m2::models::anim::ModelAnimation s1, s2;
    s1.sequence = 3;
    s1.start_ms = 100;
    s1.end_ms = 900;
    s1.id = 4;
    s1.looping = false;
    s2.start_ms = 900;
    s2.end_ms = 100;
    const std::vector seqs = {s1, s2};
    const auto infos = sequence_infos(seqs);
    EXPECT_EQ(infos[0], (M2SequenceInfo{3, 800, 100, 4, 0}));
    // The end lies before the start, so the duration is 0 and not a wrapped unsigned difference.
    EXPECT_EQ(infos[1].duration, 0u);
    EXPECT_EQ(infos[1].flag, 1);
    // Lower case, forward slashes, and .mdx turned into .m2.
    EXPECT_EQ(m2_dep_url("Spells\\Orb.MDX"), "mpq://spells/orb.m2");
}

}  // namespace
