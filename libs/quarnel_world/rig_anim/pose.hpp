// The skeleton pose of one animated model instance (a rig): local joint transforms, joint-to-model
// matrices, the joints' billboard and parent-inheritance flags, and the anchor entities that follow
// joints. Pose evaluation turns what the animation player plays into the local transforms.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/player.hpp"
#include "engine/app/plugin.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_assets/model/pose/pose.hpp"
#include "quarnel_assets/model/skeleton.hpp"

namespace quarnel_world::rig_anim {

using quarnel_assets::model::BillboardKind;
using quarnel_assets::model::ModelJoint;
using quarnel_assets::model::ParentArm;

// While present on a rig's host the rig is not animated: no evaluation, composition, palette rows
// or global-sequence sampling.
struct AnimParked {};

struct RigAnchor {
    engine::Entity rig;
    uint16_t joint = 0;
};

// An entity that carries another rig (a mount's seat under its rider): placing it by hand
// re-finalises that rig in the same frame.
struct RigFrame {
    engine::Entity rig;
};

struct RigPose {
    std::vector<engine::Transform> locals;
    std::vector<glm::mat4> joint_matrices;
    std::vector<int16_t> parents;  // a negative index, or one not below the joint's own, is a root
    std::vector<std::optional<BillboardKind>> billboards;
    std::vector<std::optional<ParentArm>> parent_arms;
    std::vector<glm::vec3> rest_offsets;
    std::vector<std::pair<uint16_t, engine::Entity>> anchors;
    engine::Entity host;
    bool has_billboards = false;
    bool has_special_joints = false;
    bool dirty = true;  // locals changed since the world pass last wrote this rig

    // At rest (identity rotations, rest translations, unit scales), composed once.
    static RigPose make(engine::Entity host, std::span<const ModelJoint> joints);
    size_t joint_count() const { return locals.size(); }
    bool valid_parent(size_t i) const { return parents[i] >= 0 && size_t(parents[i]) < i; }

    // joint_matrices from locals, parents first (a valid parent index is below its child's).
    void compose();
    // The entity that follows `joint` (a child of the host), spawned on first request; none for a
    // joint past the skeleton.
    std::optional<engine::Entity> anchor_for(engine::Commands& cmds, engine::Entity rig, uint16_t joint);
    // Where a model-space point fixed to `joint` is in the world now.
    std::optional<glm::vec3> posed_point(const engine::GlobalTransform& host_global, uint16_t joint,
                                         glm::vec3 point) const;
    // For off-world scenes: billboarded joints drawn unrotated.
    RigPose without_camera_billboards() &&;
};

// The local transform a joint matrix decomposes into (a negative determinant flips the x scale).
engine::Transform decompose(const glm::mat4& m);

// One usable playing node of the rig being evaluated.
struct Active {
    uint64_t node = 0, clip = 0, mask = 0, cursor = 0;
    float weight = 0, time = 0;
};

// The playing nodes' baked pose clips sampled into the pose: one clip applies at full strength,
// several blend as a running weighted mean per joint component (rotations by spherical steps in
// node order). False when nothing usable plays (the pose is untouched, dirty kept). `scratch` is
// cleared and reused.
bool evaluate_pose(const engine::AnimationPlayer& player, const quarnel_assets::model::pose::PoseSource& source,
                   RigPose& pose, std::vector<Active>& scratch);

namespace pose {
// evaluate_rig_poses in PostUpdate's animation set, after the players advance, before propagation.
void plugin(engine::App& app);
}  // namespace pose

}  // namespace quarnel_world::rig_anim
