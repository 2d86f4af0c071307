// The body twist: a unit whose body faces one way while it looks or moves another turns its spine,
// the yaw gap spread over two twist joints on top of what the animation poses.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <utility>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/plugin.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/dressing/types.hpp"

namespace quarnel_world::rig_anim {
struct RigPose;
}

namespace quarnel_app::dressing {

inline constexpr float kQuarterTurn = 0.7853982f;

// The turns of the first and the second joint for a yaw gap; a mounted unit keeps its first joint.
std::pair<float, float> twist_split(float yaw_gap, bool mounted);

// QUARNEL_NO_TWIST set (any value), read once.
bool twist_off();

// The rotation of `joint` composed with its ancestors in the pose, from `base` for the joint
// itself. The walk up the parents takes at most as many steps as the pose has joints, so a parent
// loop in a broken skeleton cannot hang it.
glm::quat joint_chain_rotation(const quarnel_world::rig_anim::RigPose& pose, uint16_t joint, glm::quat base);

// The local rotation that turns a joint with world rotation `world` (its own base included) by
// `angle` about the world vertical.
glm::quat twisted(glm::quat base, glm::quat world, float angle);

struct TwistPlan {
    BodyTwist next;
    std::array<std::optional<glm::quat>, 2> writes{};
};
// The twist of one unit against its pose and the rotation of what carries the rig, without
// touching the pose: the joint records to keep and the rotations to write.
TwistPlan plan_twist(const BodyTwist& twist, const quarnel_world::rig_anim::RigPose& pose, glm::quat carrier,
                     bool mounted);
// One unit's twist against its pose and the rotation of what carries the rig; true when the pose
// was written.
bool apply_twist(BodyTwist& twist, quarnel_world::rig_anim::RigPose& pose, glm::quat carrier, bool mounted);

void apply_body_twist(engine::World& world);
// apply_body_twist in PostUpdate's pose post-processing set.
void twist_plugin(engine::App& app);

}  // namespace quarnel_app::dressing
