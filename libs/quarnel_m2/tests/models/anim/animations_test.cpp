/*
 * Checks the readers that turn bone tracks into per-sequence animations, and those for global
 * sequence channels, bone spins and finger poses. In the file, sequences are windows on one
 * millisecond timeline; the results count seconds from the window start, so an expected time is
 * (key - start) / 1000. Channels on a global sequence have a clock of their own and go to a
 * separate reader unless they are constant. The last test limits the total output when many
 * windows cover the same track.
 */
#include "quarnel_m2/models/anim/animations.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "quarnel_m2/models/anim/global_bones.hpp"
#include "quarnel_m2/models/m2_batches.hpp"
#include "tests/fixtures/m2_builder.hpp"

namespace {

using namespace quarnel_m2;
using namespace quarnel_m2::models::anim;
using namespace quarnel_fixtures;
namespace h = quarnel_fixtures::m2_header;

TEST(Animations, SequencesWindowsAndEdgeKeys) {
    M2Builder b;
    M2BoneSpec only_before;  // one key before every window
    only_before.translation = M2TrackSpec::vec3({{50, {1, 0, 0}}});
    M2BoneSpec inside;
    inside.translation = M2TrackSpec::vec3({{0, {0, 0, 0}}, {1200, {1, 0, 0}}, {1800, {2, 0, 0}}});
    // A single key on a global sequence is a constant, so it fits into a sequence as one key at
    // time 0. With two keys the channel moves on its own clock, and parse_m2_global_sequence_bones
    // delivers it instead; that reader in turn leaves out one-key channels.
    M2BoneSpec global_one;
    global_one.rotation = M2TrackSpec::quat({{0, {0, 0, 1, 0}}}).global(0);
    M2BoneSpec global_two;
    global_two.rotation = M2TrackSpec::quat({{0, {0, 0, 1, 0}}, {10, {0, 0, 0, 1}}}).global(0);
    b.bones({only_before, inside, global_one, global_two});
    b.u32_array(h::global_sequences, {100});
    b.sequences({{0, 1000, 2000}, {4, 3000, 3000}, {5, 1500, 2500, 0, 0x21}});
    b.events({{{'$', 'A', 'A', 'A'}, 7, 0, {}, {1500, 2000}}, {{'$', 'B', 'B', 'B'}, 8, 1, {}, {1500}}});
    auto anims = parse_m2_animations(b.build());
    ASSERT_EQ(anims.size(), 2u);  // end <= start gives nothing
    // The value is the position in the file's list, 2, not the id 5 and not the position 1 in the
    // result.
    EXPECT_EQ(anims[1].sequence, 2u);
    EXPECT_FALSE(anims[1].looping);
    const auto& a = anims[0];
    EXPECT_EQ(a.duration, 1.0f);
    ASSERT_EQ(a.bones.size(), 3u);  // the two-key global channel gives nothing here
    // The key at 50 lies before the window 1000..2000, so its value is held through the window and
    // stored once, at time 0.
    EXPECT_EQ(a.bones[0].translation, (std::vector<std::pair<float, Vec3>>{{0, {1, 0, 0}}}));
    // Window 1000..2000: keys 1200 and 1800 inside; start sample (0.833..) differs: edge keys added.
    const auto& t = a.bones[1].translation;
    ASSERT_EQ(t.size(), 3u);  // the end sample equals the last key inside: no end key
    EXPECT_EQ(t[0].first, 0.0f);
    // At 1000 the track is between 0 at time 0 and 1 at time 1200, which gives 1000 / 1200.
    EXPECT_NEAR(t[0].second[0], 1000.0f / 1200.0f, 1e-5);
    EXPECT_EQ(t[1], (std::pair<float, Vec3>{0.2f, {1, 0, 0}}));
    EXPECT_NEAR(t[2].first, 0.8f, 1e-6);
    EXPECT_EQ(a.bones[2].rotation, (std::vector<std::pair<float, Vec4>>{{0, {0, 0, 1, 0}}}));
    // Events of both records: 1500 (twice, reading order kept) and 2000 (the window end).
    ASSERT_EQ(a.events.size(), 3u);
    EXPECT_EQ(a.events[0].data, 7u);
    // Read record by record the data would come as 7, 7, 8. Sorting by time must put the 8 at 1500
    // ahead of the 7 at 2000, and must be stable for the two at 1500.
    EXPECT_EQ(a.events[1].data, 8u);
    EXPECT_EQ(a.events[2].time, 1.0f);
    EXPECT_EQ(anims[1].events.size(), 3u);  // 1500, 2000 relative to 1500
    EXPECT_EQ(anims[1].events[2].time, 0.5f);
}

TEST(Animations, ShortOrForeignFilesAndCutTracks) {
    M2Builder b;
    b.sequences({{0, 0, 1000}});
    M2BoneSpec bone;
    bone.translation = M2TrackSpec::vec3({{0, {0, 0, 0}}, {500, {1, 0, 0}}, {900, {2, 0, 0}}});
    // Ten timestamps against three values must give three pairs; reading ten values would run past
    // the end of the bytes.
    bone.translation->times_count = 10;  // more timestamps than values; the values end the file
    b.bones({bone});
    auto bytes = b.build();
    EXPECT_EQ(parse_m2_animations(bytes)[0].bones[0].translation.size(), 3u);
    // This reader returns a plain list, so a file cut inside its header shows up as an empty one.
    // The lookup readers further down return an error instead.
    for (size_t n : {0, 63, 64, 200, 283}) {
        std::vector<uint8_t> s(bytes.begin(), bytes.begin() + n);
        EXPECT_TRUE(parse_m2_animations(s).empty()) << n;
    }
    auto foreign = bytes;
    foreign[0] = 'X';
    EXPECT_TRUE(parse_m2_animations(foreign).empty());
}

TEST(Animations, RestPoseAndLookups) {
    ModelAnimation a;
    // The rotation 0, 0, 0, -1 is the same turn as the identity 0, 0, 0, 1, so the rest test has
    // to accept both signs.
    a.bones.push_back({{{0, {0, 0, 0}}}, {{0, {0, 0, 0, -1}}}, {{0, {1, 1, 1}}}, 0});
    EXPECT_TRUE(a.is_rest_pose());
    // A shift of 0.0002 on one axis already counts as movement, so the tolerance must stay below
    // that.
    a.bones[0].translation[0].second[2] = 0.0002f;
    EXPECT_FALSE(a.is_rest_pose());
    EXPECT_TRUE(ModelAnimation{}.is_rest_pose());

    M2Builder b;
    b.u16_array(h::animation_lookup, {0, 0xFFFF, 1});
    b.playable_animations({{3, 1}});
    EXPECT_EQ(*parse_m2_animation_lookup(b.build()), (std::vector<uint16_t>{0, 0xFFFF, 1}));
    EXPECT_EQ(*parse_m2_playable_animation_lookup(b.build()), (std::vector<PlayableAnim>{{3, 1}}));
    EXPECT_EQ(parse_m2_animation_lookup({}).error().to_string(), "parsing M2: not an MD20 model");
}

TEST(GlobalBones, ChannelsSpinsAndGrip) {
    M2Builder b;
    b.u32_array(h::global_sequences, {1000, 0});
    M2BoneSpec g;
    g.rotation = M2TrackSpec::quat({{0, {0, 0, 0, 1}}, {500, {0, 0, 1, 0}}}).global(0);
    g.translation = M2TrackSpec::vec3({{0, {0, 0, 0}}, {500, {1, 0, 0}}}).global(1);  // length 0: absent
    g.scale = M2TrackSpec::vec3({{0, {1, 1, 1}}}).global(0);                         // one key: absent
    M2BoneSpec cut;
    cut.rotation = M2TrackSpec::quat({{0, {0, 0, 0, 1}}, {100, {0, 0, 0, 1}}}).global(0);
    // Five timestamps are claimed for two values; the bone must still come out, with two keys.
    cut.rotation->times_count = 5;
    const float s = std::sqrt(0.5f);
    M2BoneSpec spin;
    // A half turn about z in 2 seconds: the keys stand at 0, 90 and 180 degrees.
    spin.rotation = M2TrackSpec::quat({{0, {0, 0, 0, 1}}, {1000, {0, 0, s, s}}, {2000, {0, 0, 1, 0}}});
    M2BoneSpec child = spin;
    child.parent = 1;
    b.sequences({{15, 0, 500}, {0, 0, 2000}});
    // The order fixes the indices used below: g is 0, spin 1, child 2 and cut 3. Moving cut would
    // also put other data behind its values.
    b.bones({g, spin, child, cut});  // the cut values end the file
    auto bytes = b.build();
    auto bones = parse_m2_global_sequence_bones(bytes);
    ASSERT_EQ(bones.size(), 2u);
    EXPECT_TRUE(bones[0].rotation && !bones[0].translation && !bones[0].scale);
    EXPECT_EQ(bones[0].rotation->period, 1000u);
    EXPECT_EQ(bones[1].bone, 3);
    EXPECT_EQ(bones[1].rotation->keys.size(), 2u);

    auto spins = m2_bone_spins(bytes);
    ASSERT_EQ(spins.size(), 1u);  // bone 2 has a parent
    // The map is keyed by bone index. Bones 0 and 3, whose rotations run on a global sequence, are
    // absent as well.
    const auto& sp = spins.at(1);
    // The 2 seconds come from the second sequence, 0..2000, not from the first, 0..500.
    EXPECT_EQ(sp.period, 2.0f);
    EXPECT_TRUE(sp.interpolated);
    const Vec4 eighth = sp.sample(0.5f);
    // At 0.5 s the turn is 45 degrees, and a quaternion stores the sine of half the angle, 22.5
    // degrees or pi / 8. Sampling at 2.5 s wraps by the period to the same point.
    EXPECT_NEAR(eighth[2], std::sin(3.14159265f / 8), 1e-4);
    EXPECT_NEAR(sp.sample(2.5f)[2], eighth[2], 1e-5);
    auto still = sp;
    // A period of 0 cannot be used for wrapping; the sample must then be the first key.
    still.period = 0;
    EXPECT_EQ(still.sample(1.5f), (Vec4{0, 0, 0, 1}));

    // Bone 40 does not exist among the four bones and is skipped, while the others keep their
    // order.
    const std::vector<uint16_t> fingers{1, 40, 2};
    auto grip = hand_grip_finger_poses(bytes, fingers);
    ASSERT_EQ(grip.size(), 2u);
    EXPECT_EQ(grip[0].first, 1);
    EXPECT_EQ(grip[1].first, 2);
    EXPECT_EQ(grip[0].second, (Vec4{0, 0, 0, 1}));
}

TEST(BoneSpin, OppositeQuaternionsTakeTheShortWay) {
    // The two keys are the same rotation with opposite signs. Blending them directly gives a zero
    // quaternion halfway, which cannot be normalised, so one sign has to be flipped first.
    models::types::BoneSpin sp{{{0, {0, 0, 0, 1}}, {1, {0, 0, 0, -1}}}, {}, 2, true};
    const Vec4 q = sp.sample(0.5f);
    EXPECT_NEAR(std::fabs(q[3]), 1.0f, 1e-5);
}

}  // namespace

namespace {

// Thousands of sequences whose windows all cover one long track would repeat its keys once per
// sequence; the readers stop at a work bound proportional to the file instead.
TEST(Animations, OverlappingWindowsStayBoundedByTheFile) {
    quarnel_fixtures::M2Builder b;
    std::vector<std::pair<uint32_t, Vec3>> keys;
    for (uint32_t i = 0; i < 20000; ++i) keys.push_back({i, {float(i), 0, 0}});
    std::vector<quarnel_fixtures::M2SequenceSpec> seqs(4000);
    // Unbounded, 4000 windows over 20000 keys would make 80 million keys.
    for (auto& s : seqs) s.end = 20000;
    b.sequences(seqs);
    quarnel_fixtures::M2BoneSpec bone;
    bone.translation = quarnel_fixtures::M2TrackSpec::vec3(keys);
    b.bones({bone});
    b.colors({{quarnel_fixtures::M2TrackSpec::vec3(keys), quarnel_fixtures::M2TrackSpec::fix16({{0, 1}})}});
    quarnel_fixtures::M2ViewSpec view;
    view.vertex_lookup = {0, 0, 0};
    view.triangles = {0, 1, 2};
    view.sections = {{0, 0, 3, 0, 3}};
    for (int i = 0; i < 50; ++i) view.batches.push_back({0, 0, 0, 0, 0});
    b.vertices({{}, {}, {}});
    b.views({view});
    const auto file = b.build();
    const uint64_t bound = 4 * file.size() + 65536;

    size_t total = 0;
    for (const auto& a : parse_m2_animations(file))
        for (const auto& k : a.bones) total += k.translation.size();
    // One window alone yields 20000 keys, so the limit must leave room for more than the first
    // sequence.
    EXPECT_GT(total, 20000u);
    EXPECT_LE(total, bound);

    auto subs = quarnel_m2::models::m2_batches::parse_m2_render_submeshes(file, "", {});
    ASSERT_TRUE(subs);
    // The limit may shorten the colour curves but must not drop batches.
    EXPECT_EQ(subs->size(), 50u);
    size_t curve_keys = 0;
    for (const auto& s : *subs)
        if (s.color_seqs)
            for (const auto& c : s.color_seqs->loops) curve_keys += c ? c->keys.size() : 0;
    EXPECT_LE(curve_keys, 2 * bound);
}

}  // namespace
