/*
 * Builds a model's animation data from its parsed sequences: an animation graph and, in step with
 * it, a PoseSource that records the clip and mask of each graph node. Mask groups come first, then
 * one clip with its nodes per sequence, then the shared hand-grip clip and the global-sequence
 * bones. The result is dropped at the end if nothing in it would move the model. Clip numbers in
 * PoseSource are positions in its list, so the order in which clips are added matters.
 */
#include "quarnel_assets/m2/anim_setup.hpp"

#include <fmt/format.h>

#include "quarnel_assets/coords.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/model/clips.hpp"
#include "quarnel_m2/models/anim/global_bones.hpp"

namespace quarnel_assets::m2 {

using model::anims::AnimClip;
using model::anims::ClipEvent;
using model::anims::ModelAnimations;

namespace {

// Each event keeps its position in engine axes and its offset from its bone's pivot. A bone number
// beyond the pivots leaves the full position as the offset.
std::shared_ptr<const std::vector<ClipEvent>> clip_events(const quarnel_m2::models::anim::ModelAnimation& s,
                                                          std::span<const glm::vec3> pivots) {
    auto out = std::make_shared<std::vector<ClipEvent>>();
    out->reserve(s.events.size());
    for (const auto& e : s.events) {
        const glm::vec3 pos = coords::game_to_engine(e.position);
        const glm::vec3 offset = e.bone < pivots.size() ? pos - pivots[e.bone] : pos;
        out->push_back({e.time, e.identifier, e.data, offset, pos, e.bone});
    }
    return out;
}

}  // namespace

std::optional<ModelAnimations> setup_animations(AnimSetupInput in, engine::LoadContext& ctx) {
    engine::AnimationGraph graph;
    const auto root = graph.root();
    auto source = std::make_shared<model::pose::PoseSource>();
    // One word per bone with a bit per mask group; zero means the joint is in no group.
    source->joint_masks.assign(in.bones.size(), 0);

    // Mask groups: a group holds every joint outside its subtrees.
    const auto arms = model::arm_subtree_roots(in.bones, in.attachments);
    const auto upper = model::upper_subtree_root(in.bones);
    const auto [right_fingers, left_fingers] = model::finger_subtree_roots(in.bones);
    // Membership is found once per group in one pass; the mask of each joint follows from it.
    struct Group {
        // Serves both as the group's number in the graph and as its bit position in the masks.
        uint32_t index;
        std::vector<bool> members;
    };
    std::vector<Group> groups;
    auto members = [&](std::vector<uint16_t> roots) { return model::subtree_members(in.bones, roots); };
    if (arms) {
        groups.push_back({RightArm, members({arms->first})});
        groups.push_back({LeftArm, members({arms->second})});
    }
    if (upper) groups.push_back({UpperBody, members({*upper})});
    // Found even when a hand has no finger roots, because the grip step further down reads both
    // lists.
    const auto right_members = members(right_fingers), left_members = members(left_fingers);
    if (!right_fingers.empty()) groups.push_back({RightFingers, right_members});
    if (!left_fingers.empty()) groups.push_back({LeftFingers, left_members});
    // Bone ids are 16-bit, so the loop stops at 0xFFFF to keep the cast from wrapping.
    for (size_t j = 0; j < in.bones.size() && j <= 0xFFFF && !groups.empty(); ++j) {
        const auto target = model::bone_target_id(uint16_t(j));
        for (const auto& g : groups)
            if (!g.members[j]) {
                graph.add_target_to_mask_group(target, g.index);
                // Repeats the graph's grouping for PoseSource; the two must agree. A joint in the
                // right arm lacks the RightArm bit but has the LeftArm bit, so a node masked with
                // RightArm is left with the right arm.
                source->joint_masks[j] |= uint64_t(1) << g.index;
            }
    }

    ModelAnimations anims;
    anims.playable = std::move(in.playable);
    anims.animation_lookup = std::move(in.animation_lookup);
    // Asked after both tables have been moved in, so that it works on the filled object.
    const uint16_t stand = anims.stand_id();
    bool any_moves = false;
    for (size_t n = 0; n < in.sequences.size(); ++n) {
        const auto& s = in.sequences[n];
        auto built = model::build_animation_clip(s, in.joints);
        // A one-key rest pose has curves yet moves nothing: it is not the idle motion.
        if (!anims.moving_stand && s.id == stand && idle_pose_differs(s)) anims.moving_stand = n;
        any_moves = any_moves || built.has_curves;
        // Added even for a sequence without curves, so that clip n in PoseSource stays sequence n,
        // as the set_node calls below assume.
        source->clips.push_back(std::move(built.pose));
        const auto handle = ctx.add_labeled<engine::AnimationClip>(fmt::format("clip{}", n), std::move(built.clip));
        AnimClip c;
        // The whole-body node: full weight, directly under the root, with an empty mask.
        c.node = graph.add_clip(handle, 1.0f, root);
        source->set_node(c.node, uint32_t(n), 0);
        // These two ids also get a node per arm over the same clip, so either arm can play it
        // alone. The pair holds the right arm first.
        if ((s.id == 89 || s.id == 90) && arms) {
            const auto right = graph.add_clip_with_mask(handle, 1u << RightArm, 1.0f, root);
            const auto left = graph.add_clip_with_mask(handle, 1u << LeftArm, 1.0f, root);
            source->set_node(right, uint32_t(n), 1u << RightArm);
            source->set_node(left, uint32_t(n), 1u << LeftArm);
            c.arm_nodes = std::pair{right, left};
        }
        // Unlike the arm nodes, this one is made for every sequence when the skeleton has an
        // upper-body root.
        if (upper) {
            const auto u = graph.add_clip_with_mask(handle, 1u << UpperBody, 1.0f, root);
            source->set_node(u, uint32_t(n), 1u << UpperBody);
            c.upper_node = u;
        }
        c.events = clip_events(s, in.pivots);
        c.animation_id = s.id;
        c.frequency = uint16_t(s.frequency);
        c.sequence = s.sequence;
        c.duration = s.duration;
        c.move_speed = s.move_speed;
        c.blend_time = s.blend_time;
        c.replay = s.replay;
        c.flag = s.looping ? 1 : 0;
        c.moves = built.has_curves;
        c.center = coords::game_to_engine(s.bounds_center);
        c.radius = s.bounds_radius;
        // The axis map negates two axes, so converted corners are no longer a minimum and a
        // maximum. Game corners (1, 2, 3) and (4, 5, 6) become (-2, 3, -1) and (-5, 6, -4), and
        // the box is (-5, 3, -4) to (-2, 6, -1).
        const glm::vec3 a = coords::game_to_engine(s.bounds_min), b = coords::game_to_engine(s.bounds_max);
        c.box_min = glm::min(a, b);
        c.box_max = glm::max(a, b);
        anims.clips.push_back(std::move(c));
    }

    // The hand grip closes every finger bone, roots and everything below them.
    std::vector<uint16_t> fingers;
    // Goes by joint number, so the list is ascending and a bone found under both hands appears
    // once.
    for (size_t j = 0; j < in.bones.size() && j <= 0xFFFF; ++j)
        if (right_members[j] || left_members[j]) fingers.push_back(uint16_t(j));
    if (!fingers.empty()) {
        const auto poses = quarnel_m2::models::anim::hand_grip_finger_poses(in.file, fingers);
        if (!poses.empty()) {
            auto grip = model::build_grip_clip(poses);
            // Read before the push, so it is the new clip's own position: after 10 sequences the
            // grip is clip 10.
            const auto clip_no = uint32_t(source->clips.size());
            source->clips.push_back(std::move(grip.pose));
            const auto handle = ctx.add_labeled<engine::AnimationClip>("grip_clip", std::move(grip.clip));
            // Both hands share the one clip; the mask limits each node to its own fingers, so one
            // hand can close while the other stays open.
            if (!right_fingers.empty()) {
                anims.right_grip_node = graph.add_clip_with_mask(handle, 1u << RightFingers, 1.0f, root);
                source->set_node(*anims.right_grip_node, clip_no, 1u << RightFingers);
            }
            if (!left_fingers.empty()) {
                anims.left_grip_node = graph.add_clip_with_mask(handle, 1u << LeftFingers, 1.0f, root);
                source->set_node(*anims.left_grip_node, clip_no, 1u << LeftFingers);
            }
        }
    }

    const auto globals = quarnel_m2::models::anim::parse_m2_global_sequence_bones(in.file);
    anims.global_bones = model::build_global_bones(globals, in.joints);

    // Clips without any curves are worth keeping only when the input says effects move; curves or
    // global-sequence bones suffice by themselves.
    const bool keep = any_moves || !anims.global_bones.empty() || (!anims.clips.empty() && in.effect_motion);
    if (!keep) return std::nullopt;  // the clip sub-assets already added stay
    // The graph is moved into its asset here, so every node must have been added by this point.
    anims.graph = ctx.add_labeled<engine::AnimationGraph>("anim_graph", std::move(graph));
    anims.pose = std::move(source);
    return anims;
}

}  // namespace quarnel_assets::m2
