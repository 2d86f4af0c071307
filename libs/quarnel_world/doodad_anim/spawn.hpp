// Creating the animation host of a placed prop: an invisible entity with the placement's transform
// carrying the prop's rig pose, its player (for a fixed clip), a copy of its animations (for a
// fixed clip or sound events) and its global-sequence drive.
#pragma once

#include <optional>
#include <utility>
#include <vector>
#include <variant>

#include "engine/anim/graph.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace quarnel_world::doodad_anim {

// A model's fixed-clip setting: no setting, a clip index, or "not animated". The model loader
// names a fixed clip for no model, so the spawners pass no setting.
struct FixedClip {
    struct None {};
    struct NotAnimated {};
    std::variant<None, size_t, NotAnimated> v;
};

bool wants_rig(const quarnel_assets::m2::M2Model& model, FixedClip fixed);

// An M2 attachment point of a prop: the anchor entity that follows its joint, the point's
// transform below that anchor, and where the point is in the world now.
struct AttachmentAnchor {
    engine::Entity anchor;
    engine::Transform offset;
    engine::GlobalTransform world;
};

struct AnimHostSpawn {
    std::optional<size_t> player_sequence;
    rig_anim::RigPose pose;
    engine::Entity host;
    std::optional<std::pair<engine::AnimationNodeIndex, float>> clip;
    std::optional<uint16_t> variation;
    bool sounds = false;
    std::vector<quarnel_assets::model::ModelAttachment> attachments;  // the model's, for anchor

    // The attachment point `id` of the host, for parts and effects attached to the prop: its joint's
    // anchor comes from RigPose::anchor_for on `placed` (the pose as the host carries it after
    // finish) or, before finish, on this spawn's own pose, so composition keeps it on the joint.
    // None for an id the model does not have or a joint past the skeleton.
    std::optional<AttachmentAnchor> anchor(engine::Commands& cmds, rig_anim::RigPose* placed,
                                           const engine::GlobalTransform& host_global, uint16_t id);
    // Queues the pose onto the host and hands back its anchors (joint, entity).
    std::vector<std::pair<uint16_t, engine::Entity>> finish(engine::Commands& cmds);
};

std::optional<AnimHostSpawn> spawn_anim_host(engine::Commands& cmds, const quarnel_assets::m2::M2Model& model,
                                             FixedClip fixed, const engine::Transform& at,
                                             engine::Visibility visibility);

}  // namespace quarnel_world::doodad_anim
