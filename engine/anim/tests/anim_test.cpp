/*
 * Checks the data side of animation without an app: target ids hashed from names, sampling of
 * keyframe curves, the nodes and mask groups of a graph, and the length of a clip. The tests share
 * no state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "engine/anim/graph.hpp"

namespace {

TEST(AnimationTargetId, NamesAreHashedInOrderWithSeparators) {
    using engine::AnimationTargetId;
    EXPECT_EQ(AnimationTargetId::from_name("bone_1"), AnimationTargetId::from_name("bone_1"));
    EXPECT_NE(AnimationTargetId::from_name("bone_1"), AnimationTargetId::from_name("bone_01"));
    // Both paths join to abc, so without a separator between the names their ids would be equal.
    const std::string_view ab_c[] = {"ab", "c"}, a_bc[] = {"a", "bc"};
    EXPECT_NE(AnimationTargetId::from_names(ab_c), AnimationTargetId::from_names(a_bc));
}

TEST(KeyframeCurve, HoldsEndsAndBlendsBetween) {
    engine::Vec3Curve v{{0.5f, 1.5f}, {{0, 0, 0}, {2, 0, 0}}};
    EXPECT_EQ(v.sample(0), glm::vec3(0, 0, 0));
    EXPECT_EQ(v.sample(1), glm::vec3(1, 0, 0));
    EXPECT_EQ(v.sample(9), glm::vec3(2, 0, 0));
    const glm::quat q = glm::angleAxis(1.0f, glm::vec3(0, 1, 0));
    engine::QuatCurve r{{0, 1}, {q, -q}};  // one rotation with two signs
    // A componentwise mean of q and -q is the zero quaternion; the absolute dot accepts either
    // sign of the right rotation.
    const glm::quat mid = r.sample(0.5f);
    EXPECT_NEAR(std::abs(glm::dot(mid, q)), 1.0f, 1e-5f);
}

TEST(AnimationGraph, NodesInCreationOrderAndMaskGroups) {
    engine::AnimationGraph g;
    const auto a = g.add_clip({}, 1.0f, g.root());
    const auto b = g.add_clip_with_mask({}, 4, 1.0f, 99);  // no such parent: under the root
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(b, 2u);
    EXPECT_EQ(g.nodes[0].children, (std::vector<engine::AnimationNodeIndex>{1, 2}));
    EXPECT_EQ(g.nodes[b].mask, 4u);
    const auto t = engine::AnimationTargetId::from_name("x");
    g.add_target_to_mask_group(t, 2);
    g.add_target_to_mask_group(t, 0);
    // Groups 2 and 0 give 4 + 1 = 5; a 64-bit mask has no bit for group 64.
    g.add_target_to_mask_group(t, 64);
    EXPECT_EQ(g.mask_of(t), 5u);
    EXPECT_EQ(g.mask_of(engine::AnimationTargetId::from_name("y")), 0u);

    engine::AnimationClip clip;
    clip.add_curve_to_target(t, {engine::AnimatedField::Translation, engine::Vec3Curve{{0, 0.8f}, {{}, {}}}});
    clip.add_curve_to_target(t, {engine::AnimatedField::Rotation, engine::QuatCurve{{0, 0.3f}, {{}, {}}}});
    // The longer curve sets the duration, even when a shorter one follows.
    EXPECT_FLOAT_EQ(clip.duration, 0.8f);
    EXPECT_EQ(clip.curve_count(), 2u);
}

}  // namespace
