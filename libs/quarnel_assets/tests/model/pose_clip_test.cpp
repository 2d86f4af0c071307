/*
 * Checks keyed tracks, the pose clips made of them, and the builders that turn a model's animation
 * into both an engine clip and a pose clip. Tracks sort their keys and drop repeated times when
 * made, and sampling relies on that order. A pose clip keeps its bones sorted as they are pushed.
 * The builders convert game axes to engine axes for both outputs, but hold a track or curve back
 * when its keys carry no usable motion.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "quarnel_assets/model/clips.hpp"
#include "quarnel_assets/model/pose/pose.hpp"

namespace {

using namespace quarnel_assets::model;
using pose::RotTrack;
using pose::VecTrack;

// Three separate unit axes, so the components of a sample show how much of each key went into it.
const glm::vec3 a{1, 0, 0}, b{0, 1, 0}, c{0, 0, 1};

TEST(PoseTrack, BuildsSortedDistinctKeysAndSamples) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, glm::vec3>> keys;
        float t;
        std::optional<glm::vec3> want;
    };
    // At 0.25 between keys at 0 and 0.5 the sample is half of each. Several keys that share a
    // single time make an empty track, whereas one key alone is a constant at any time. Negative
    // zero must sort ahead of zero, which a plain less-than would not do; the two then count as
    // equal and the first is kept.
    const Case cases[] = {
        {"unordered, first", {{0.5f, b}, {0, a}}, 0, a},
        {"unordered, last", {{0.5f, b}, {0, a}}, 0.5f, b},
        {"unordered, mid", {{0.5f, b}, {0, a}}, 0.25f, glm::vec3(0.5f, 0.5f, 0)},
        {"equal times keep the first", {{0, a}, {0, b}, {1, c}}, 0, a},
        {"all equal: empty", {{0, a}, {0, b}}, 0, std::nullopt},
        {"single key at any time", {{0.7f, a}}, 99, a},
        {"before the first", {{0, a}, {1, b}}, -1, a},
        {"after the last", {{0, a}, {1, b}}, 100, b},
        {"no key", {}, 0, std::nullopt},
        {"negative zero sorts first, equal to zero", {{0.0f, b}, {-0.0f, a}, {1, c}}, 0, a},
    };
    for (const auto& k : cases) {
        const auto got = VecTrack::make(k.keys).sample(k.t);
        // Must stop on a mismatch, because the loop below dereferences the expected value whenever
        // a sample exists.
        ASSERT_EQ(got.has_value(), k.want.has_value()) << k.name;
        if (got) {
            for (int i = 0; i < 3; ++i) EXPECT_NEAR((*got)[i], (*k.want)[i], 1e-6f) << k.name;
        }
    }
    EXPECT_EQ(VecTrack::make({{0.5f, b}, {0, a}, {0.5f, c}}).times, (std::vector<float>{0, 0.5f}));
}

TEST(PoseTrack, RotationHalfwayToItsNegationIsThatRotation) {
    // A quaternion and its negation are the same rotation. Blending them component by component
    // would give zero at the halfway point, so the sampler has to allow for the sign; the absolute
    // dot product accepts either sign in the result.
    const glm::quat q = glm::angleAxis(0.8f, glm::normalize(glm::vec3(1, 2, 3)));
    const auto r = RotTrack::make({{0, q}, {1, -q}}).sample(0.5f).value();
    EXPECT_NEAR(std::abs(glm::dot(r, q)), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::length(r), 1.0f, 1e-5f);
}

TEST(PoseClip, PushKeepsBoneOrderAndDropsEmptyBones) {
    pose::PoseClip clip;
    const auto one = VecTrack::make({{0, a}});
    const auto scaled = VecTrack::make({{1, b}});
    // Bones are pushed as 5, 2, 5, 9 and stored as 2, 5, 5, 9. A repeated bone is kept as a second
    // entry, placed after the earlier one.
    clip.push({one, {}, {}, 5});
    clip.push({one, {}, {}, 2});
    clip.push({one, {}, scaled, 5});
    clip.push({one, {}, {}, 9});
    // All three tracks are empty, so bone 1 is not stored.
    clip.push({{}, {}, {}, 1});
    ASSERT_EQ(clip.bones.size(), 4u);
    EXPECT_EQ(clip.bones[0].bone, 2);
    EXPECT_EQ(clip.bones[1].bone, 5);
    EXPECT_EQ(clip.bones[2].bone, 5);
    EXPECT_EQ(clip.bones[3].bone, 9);
    EXPECT_TRUE(clip.bones[1].scale.empty());  // the first-pushed 5 (no scale) stays first
    EXPECT_FALSE(clip.bones[2].scale.empty());
}

TEST(PoseSource, SetNodeGrowsWithEmptySlots) {
    pose::PoseSource src;
    EXPECT_TRUE(src.set_node(3, 7, 4));
    ASSERT_EQ(src.nodes.size(), 4u);
    EXPECT_FALSE(src.nodes[0] || src.nodes[1] || src.nodes[2]);
    // The node holds the last two arguments in swapped order: set_node(3, 7, 4) stores {4, 7}.
    EXPECT_EQ(src.nodes[3], (pose::PoseNode{4, 7}));
    // Growing the list to reach this index would take more than four billion slots, so it is
    // refused through the result.
    EXPECT_FALSE(src.set_node(0xFFFFFFFFu, 0, 0));
    // Joint 1's mask matches the 4 asked for, which keeps it from playing. Joint 0 has no bit set
    // and joint 50 lies past the list; both play.
    src.joint_masks = {0, 4};
    EXPECT_TRUE(src.joint_plays(0, 4));
    EXPECT_FALSE(src.joint_plays(1, 4));
    EXPECT_TRUE(src.joint_plays(50, 4));
}

quarnel_m2::models::anim::BoneKeys keys(uint16_t bone) {
    quarnel_m2::models::anim::BoneKeys k;
    k.bone = bone;
    return k;
}

TEST(Clips, CurvesConvertAndSetTheDuration) {
    ModelAnimation anim;
    anim.duration = 1.2f;
    auto k0 = keys(0);
    k0.translation = {{0, {1, 0, 0}}};
    auto k1 = keys(1);
    k1.rotation = {{0, {0, 0, 0, 1}}, {0.8f, {0, 0, 1, 0}}};
    k1.scale = {{0.2f, {1, 2, 3}}, {0.2f, {1, 1, 1}}};  // one distinct time: neither curve nor track
    anim.bones = {k0, k1, keys(2)};
    const std::vector<ModelJoint> joints = {{glm::vec3(0, 2, 0), -1, {}, {}}, {}};

    auto built = build_animation_clip(anim, joints);
    EXPECT_TRUE(built.has_curves);
    // the one-key translation stretches the clip to the sequence's duration
    EXPECT_FLOAT_EQ(built.clip.duration, 1.2f);
    const auto& t = std::get<engine::Vec3Curve>(built.clip.curves.at(bone_target_id(0)).at(0).curve);
    // The translation (1, 0, 0) becomes (0, 0, -1) in engine axes and is added to the joint's own
    // offset (0, 2, 0).
    EXPECT_EQ(t.values[0], glm::vec3(0, 2, -1));
    // A single key becomes two, at the start and at the end, so the curve spans the whole clip.
    EXPECT_EQ(t.times, (std::vector<float>{0, 1.2f}));
    EXPECT_EQ(built.clip.curves.at(bone_target_id(1)).size(), 1u);
    ASSERT_EQ(built.pose.bones.size(), 2u);  // bone 2 has nothing
    EXPECT_TRUE(built.pose.bones[1].scale.empty());
    const auto& rot = built.pose.bones[1].rotation;
    EXPECT_EQ(rot.values[1], glm::quat(0, 0, 1, 0));  // (0, 0, 1, 0) game -> (0, 1, 0, 0) engine

    anim.bones = {k1};  // curves of several keys only: the latest key decides
    EXPECT_FLOAT_EQ(build_animation_clip(anim, joints).clip.duration, 0.8f);

    anim.bones.clear();
    anim.duration = 0;
    built = build_animation_clip(anim, joints);
    EXPECT_FALSE(built.has_curves);
    EXPECT_TRUE(built.pose.bones.empty());
    // With no curves and no duration the clip still gets a small positive length.
    EXPECT_FLOAT_EQ(built.clip.duration, 0.001f);
}

TEST(Clips, GripClipIsOneShortFrame) {
    const std::vector<std::pair<uint16_t, quarnel_m2::Vec4>> fingers = {{7, {1, 0, 0, 0}}, {3, {0, 0, 0, 1}}};
    const auto grip = build_grip_clip(fingers);
    EXPECT_FLOAT_EQ(grip.clip.duration, 0.033f);
    EXPECT_EQ(grip.clip.curve_count(), 2u);
    // The fingers come in as 7, 3 and are stored sorted by bone, so entry 1 is bone 7. Its (1, 0,
    // 0, 0) has w last and maps to -z, while the glm constructor takes w first.
    ASSERT_EQ(grip.pose.bones.size(), 2u);
    EXPECT_EQ(grip.pose.bones[0].bone, 3);
    EXPECT_EQ(grip.pose.bones[1].rotation.values[0], glm::quat(0, 0, 0, -1));
    const auto none = build_grip_clip({});
    // With no fingers the duration is exactly zero, unlike the small minimum of
    // build_animation_clip.
    EXPECT_FLOAT_EQ(none.clip.duration, 0);
    EXPECT_TRUE(none.pose.bones.empty());
}

}  // namespace
