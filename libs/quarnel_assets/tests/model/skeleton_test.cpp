/*
 * Builds small bone lists by hand and checks what the skeleton code derives from them: joints with
 * rest offsets and inverse binds, attachment and marker offsets, subtree membership and
 * global-sequence tracks. Positions go in with game axes and come out with engine axes, where (x,
 * y, z) becomes (-y, z, -x), so (1, 2, 3) is expected as (-2, 3, -1). Parent links are indices
 * into the same list, and the cases include indices past its end and cycles. The tests share no
 * state, so their order is free.
 */
#include <gtest/gtest.h>

#include "quarnel_assets/model/skeleton.hpp"

namespace {

using namespace quarnel_assets::model;

SkeletonBone skeleton_bone(int16_t parent, int16_t key, quarnel_m2::Vec3 pivot = {}) {
    SkeletonBone b;
    b.parent = parent;
    b.key_bone_id = key;
    b.pivot = pivot;
    return b;
}

TEST(Skeleton, RestTranslationsInverseBindAndKeyJoints) {
    // Joint 1 rests at its pivot minus its parent's, (0, 0, 1) in game axes, which maps to (0, 1,
    // 0). Bones 0 and 3 both carry key 4, and the first must win.
    std::vector<SkeletonBone> bones = {skeleton_bone(-1, 4, {1, 2, 3}), skeleton_bone(0, 6, {1, 2, 4}), skeleton_bone(40, -1, {0, 0, 1}),
                                       skeleton_bone(0, 4, {})};
    bones[1].billboard = BillboardKind::LockZ;
    bones[1].parent_arm = ParentArm{true, 2};
    const auto r = build_skeleton(bones);
    ASSERT_EQ(r.joints.size(), 4u);
    EXPECT_EQ(r.joints[0].rest_translation, glm::vec3(-2, 3, -1));
    EXPECT_EQ(r.joints[1].rest_translation, glm::vec3(0, 1, 0));
    EXPECT_EQ(r.joints[1].billboard, BillboardKind::LockZ);
    EXPECT_EQ(r.joints[1].parent_arm, (ParentArm{true, 2}));
    // a parent past the bones: a root for its rest translation, its number kept
    EXPECT_EQ(r.joints[2].rest_translation, glm::vec3(0, 1, 0));
    EXPECT_EQ(r.joints[2].parent, 40);
    EXPECT_EQ(r.lower_spine_joint, 0);
    EXPECT_EQ(r.head_joint, 1);
    // The inverse bind takes the joint's own rest position to the origin.
    EXPECT_EQ(r.inverse_bind[0] * glm::vec4(-2, 3, -1, 1), glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(upper_subtree_root(bones), 0);

    const std::vector<SkeletonBone> plain = {skeleton_bone(-1, 1), skeleton_bone(0, 7)};
    const auto p = build_skeleton(plain);
    EXPECT_FALSE(p.lower_spine_joint || p.head_joint || upper_subtree_root(plain));
    // With no key 4 in the list, the first bone with key 6 becomes the root.
    EXPECT_EQ(upper_subtree_root(std::vector{skeleton_bone(-1, 6), skeleton_bone(0, 6)}), 0);
}

TEST(Skeleton, AttachmentsAndMarkersRelativeToJointsDropOutOfRange) {
    // These pivots are already in engine axes and are subtracted after the position is mapped: (1,
    // 2, 3) becomes (-2, 3, -1), and less (1, 0, 0) that is (-3, 3, -1).
    const std::vector<glm::vec3> pivots(6, glm::vec3(1, 0, 0));
    // Six pivots make bone 5 the last valid index. The entry on bone 7 is dropped and id 2 moves
    // up to slot 1, so a result's index does not match its input's.
    const std::vector<M2Attachment> atts = {{1, 2, {1, 2, 3}}, {5, 7, {}}, {2, 5, {0, 0, 0}}};
    const auto a = build_attachments(atts, pivots);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0], (ModelAttachment{{-3, 3, -1}, 1, 2}));
    EXPECT_EQ(a[1].id, 2);
    const std::vector<EventMarker> ms = {{{'$', 'A', 'B', 'C'}, {0, 0, 1}, 7}, {{'$', 'C', 'C', 'H'}, {0, 0, 1}, 0}};
    const auto m = build_markers(ms, pivots);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].identifier, (std::array<uint8_t, 4>{'$', 'C', 'C', 'H'}));
    EXPECT_EQ(m[0].offset, glm::vec3(-1, 1, 0));
}

TEST(Skeleton, TargetIdsComeFromUnpaddedNames) {
    EXPECT_EQ(bone_target_id(12), engine::AnimationTargetId::from_name("quarnel_bone_12"));
    EXPECT_NE(bone_target_id(12), engine::AnimationTargetId::from_name("quarnel_bone_012"));
}

TEST(Skeleton, SubtreeRootsAndCyclicChainsEnd) {
    // 0 root, 1 right shoulder (key 2), 2 right hand, 3 left shoulder (key 3), 4 left hand,
    // 5 right finger (key 8), 6 left finger (key 13)
    std::vector<SkeletonBone> bones = {skeleton_bone(-1, 0), skeleton_bone(0, 2), skeleton_bone(1, -1), skeleton_bone(0, 3), skeleton_bone(3, -1), skeleton_bone(2, 8),
                                       skeleton_bone(4, 13)};
    const std::vector<M2Attachment> both = {{1, 2, {}}, {2, 4, {}}};
    // The attachments name the hands, bones 2 and 4; the climb from each ends at the shoulder
    // above it, 1 and 3.
    EXPECT_EQ(arm_subtree_roots(bones, both), (std::pair<uint16_t, uint16_t>{1, 3}));
    const std::vector<M2Attachment> right_only = {{1, 2, {}}};
    // The roots come as a pair or not at all: one hand is not enough.
    EXPECT_FALSE(arm_subtree_roots(bones, right_only));
    const auto [right, left] = finger_subtree_roots(bones);
    EXPECT_EQ(right, std::vector<uint16_t>{5});
    EXPECT_EQ(left, std::vector<uint16_t>{6});
    EXPECT_TRUE(in_subtree(bones, 5, 1));
    EXPECT_TRUE(in_subtree(bones, 1, 1));
    EXPECT_FALSE(in_subtree(bones, 6, 1));

    // 1 -> 2 -> 1: the walks stop instead of running for ever
    std::vector<SkeletonBone> cyclic = {skeleton_bone(-1, 0), skeleton_bone(2, -1), skeleton_bone(1, -1)};
    // Joint 1's chain never reaches joint 0, so the answer is no even though the chain has no end.
    EXPECT_FALSE(in_subtree(cyclic, 1, 0));
    EXPECT_FALSE(arm_subtree_roots(cyclic, both));
}

TEST(Skeleton, SubtreeMembersAgreeWithTheWalk) {
    // chains, a cycle (4 <-> 5), a parent past the bones, a self-parent
    const std::vector<SkeletonBone> bones = {skeleton_bone(-1, 0), skeleton_bone(0, 0), skeleton_bone(1, 0), skeleton_bone(0, 0), skeleton_bone(5, 0),
                                             skeleton_bone(4, 0), skeleton_bone(30, 0), skeleton_bone(7, 0), skeleton_bone(2, 0)};
    // The last set nests its roots: 8 hangs under 2 and 2 under 1, so the members are 1, 2 and 8.
    // Either root of the cycle, 4 or 5, brings in both.
    const std::vector<std::vector<uint16_t>> root_sets = {{0}, {1}, {2, 3}, {4}, {5, 7}, {}, {8, 1}};
    for (const auto& roots : root_sets) {
        const auto got = subtree_members(bones, roots);
        ASSERT_EQ(got.size(), bones.size());
        for (uint16_t j = 0; j < bones.size(); ++j) {
            bool want = false;
            // The expected value asks for each root in turn, so a joint counts once it lies under
            // at least one; an empty set selects nothing.
            for (uint16_t r : roots) want = want || in_subtree(bones, j, r);
            EXPECT_EQ(got[j], want) << "joint " << j << " roots " << roots.size();
        }
    }
}

TEST(Skeleton, GlobalChannelsWrapAndBlend) {
    GlobalSeqChannel<glm::vec3> c{{{0.0f, glm::vec3(0)}, {1.0f, glm::vec3(2, 0, 0)}}, 2.0f};
    struct Case {
        float t, x;
    };
    // Times wrap into the 2 s period: 4.5 becomes 0.5, halfway between the keys, and -0.5 becomes
    // 1.5, past the last key, where its value 2 is held.
    const Case cases[] = {{0, 0}, {0.5f, 1}, {1.5f, 2}, {4.5f, 1}, {-0.5f, 2}};
    for (const auto& k : cases) EXPECT_FLOAT_EQ(c.sample(k.t).x, k.x) << k.t;
    c.period = 0;  // as if 1 ms: 0.0105 s wraps to 0.0005 s
    EXPECT_NEAR(c.sample(0.0105f).x, 0.001f, 1e-4f);
    GlobalSeqChannel<glm::quat> r{{{0.0f, glm::quat(2, 0, 0, 0)}, {1.0f, glm::quat(0, 0, 1, 0)}}, 2.0f};
    EXPECT_NEAR(glm::length(r.sample(0)), 1.0f, 1e-6f);  // the boundary key comes back normalised
}

TEST(Skeleton, GlobalBonesAddRestAndConvert) {
    quarnel_m2::models::anim::GlobalSeqBone g;
    g.bone = 1;
    g.translation = quarnel_m2::models::anim::GlobalSeqChannel<quarnel_m2::Vec3>{{{0, {1, 0, 0}}, {500, {0, 1, 0}}}, 1000};
    g.scale = quarnel_m2::models::anim::GlobalSeqChannel<quarnel_m2::Vec3>{{{0, {1, 2, 3}}, {500, {1, 1, 1}}}, 1000};
    auto far = g;
    // Bone 9 has no joint here. Its entry is still converted, with a zero rest offset, rather than
    // dropped.
    far.bone = 9;
    const std::vector<ModelJoint> joints = {{}, {glm::vec3(0, 5, 0), 0, {}, {}}};
    const std::vector gs = {g, far};
    const auto out = build_global_bones(gs, joints);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FALSE(out[0].rotation);
    // The key (1, 0, 0) maps to (0, 0, -1), and the joint's rest (0, 5, 0) is added to it. Key
    // times and period go from milliseconds to seconds.
    EXPECT_EQ(out[0].translation->keys[0].second, glm::vec3(0, 5, -1));
    EXPECT_FLOAT_EQ(out[0].translation->keys[1].first, 0.5f);
    EXPECT_FLOAT_EQ(out[0].translation->period, 1.0f);
    // Scale is only reordered, never negated, and takes no rest offset.
    EXPECT_EQ(out[0].scale->keys[0].second, glm::vec3(2, 3, 1));
    EXPECT_EQ(out[1].translation->keys[0].second, glm::vec3(0, 0, -1));
}

TEST(Skeleton, BillboardInfoConvertsSequenceTranslationsOnly) {
    RenderSubmesh s;
    EXPECT_FALSE(billboard_info(s));
    quarnel_m2::models::types::Billboard b;
    b.sequence_translations = {{4, {{{0, {1, 2, 3}}, {100, {0, 0, 0}}}, 100, true}}};
    b.global_scale = BoneScaleAnim{{{0, {1, 2, 3}}}, 10, false};
    b.pivot = {1, 2, 3};
    b.bone = 3;
    b.kind = BillboardKind::LockX;
    s.billboard = b;
    const auto info = billboard_info(s).value();
    EXPECT_EQ(info.sequence_tracks[0].second.keys[0].second, (quarnel_m2::Vec3{-2, 3, -1}));
    EXPECT_EQ(info.sequence_tracks[0].second.period, 100u);
    // The global scale keys become the own track with their game axis order kept, unlike the
    // translations and the pivot.
    EXPECT_EQ(info.own_track->keys[0].second, (quarnel_m2::Vec3{1, 2, 3}));
    EXPECT_EQ(info.pivot, glm::vec3(-2, 3, -1));
    EXPECT_EQ(info.bone, 3);
    EXPECT_EQ(info.kind, BillboardKind::LockX);
}

}  // namespace
