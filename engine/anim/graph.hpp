// The animation graph as data: a root, blend and clip nodes with weights, and mask groups. A node's
// mask names groups whose targets it must not move; a target belongs to the groups whose bits are
// set in its mask word. Node indices are handed out in creation order, the root being 0.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/clip.hpp"
#include "engine/assets/handle.hpp"

namespace engine {

using AnimationNodeIndex = uint32_t;

struct AnimationGraphNode {
    enum Kind : uint8_t { Root, Blend, Clip } kind = Blend;
    std::optional<Handle<AnimationClip>> clip;
    float weight = 1.0f;
    uint64_t mask = 0;
    std::vector<AnimationNodeIndex> children;
};

struct AnimationGraph {
    std::vector<AnimationGraphNode> nodes{AnimationGraphNode{AnimationGraphNode::Root, std::nullopt, 1.0f, 0, {}}};
    std::map<AnimationTargetId, uint64_t> mask_groups;

    AnimationNodeIndex root() const { return 0; }
    // A parent that is not a node of this graph hangs the new node under the root.
    AnimationNodeIndex add_clip(Handle<AnimationClip> clip, float weight, AnimationNodeIndex parent) {
        return add_clip_with_mask(std::move(clip), 0, weight, parent);
    }
    AnimationNodeIndex add_clip_with_mask(Handle<AnimationClip> clip, uint64_t mask, float weight, AnimationNodeIndex parent);
    AnimationNodeIndex add_blend(float weight, AnimationNodeIndex parent);
    // Groups above 63 do not exist and are ignored.
    void add_target_to_mask_group(AnimationTargetId target, uint32_t group);
    uint64_t mask_of(AnimationTargetId target) const;
};

// The inverse bind matrices of a skinned model, one per joint.
struct SkinnedMeshInverseBindposes {
    std::vector<glm::mat4> matrices;
};

}  // namespace engine
