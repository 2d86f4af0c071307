// A model's sequences as the animation systems play them: one engine clip per sequence (labelled
// "clip{n}"), the hand-grip clip, one graph whose mask groups let a clip drive the whole body, one
// arm, the upper body or one hand's fingers, the clip table with the pose source, and the decision
// whether a model that never moves keeps any animation data at all.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "engine/assets/loader.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_assets/model/skeleton.hpp"

namespace quarnel_assets::m2 {

// Mask groups and their bits: a node carrying bit g leaves the joints of group g alone.
enum MaskGroup : uint32_t { RightArm = 0, LeftArm = 1, UpperBody = 2, RightFingers = 3, LeftFingers = 4 };

struct AnimSetupInput {
    std::span<const uint8_t> file;  // for the grip poses and the global-sequence bones
    std::span<const quarnel_m2::models::anim::ModelAnimation> sequences;
    std::span<const model::SkeletonBone> bones;
    std::span<const model::ModelJoint> joints;
    std::span<const model::M2Attachment> attachments;
    std::span<const glm::vec3> pivots;  // engine axes
    std::vector<quarnel_m2::models::anim::PlayableAnim> playable;
    std::vector<uint16_t> animation_lookup;
    // Emitters, ribbons, or a submesh with an alpha track or a global texture-translation or
    // colour curve: motion that keeps clips worth having even when no joint moves.
    bool effect_motion = false;
};

std::optional<model::anims::ModelAnimations> setup_animations(AnimSetupInput in, engine::LoadContext& ctx);

}  // namespace quarnel_assets::m2
