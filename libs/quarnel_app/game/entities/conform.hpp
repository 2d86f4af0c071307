// Ground conforming: units whose creature display asks for a tilt lean along the slope they stand
// on. A short downward ray samples the ground normal under each such unit once a frame, the normal
// is smoothed over time, and the rotation of a node between the unit and its model follows it, so
// the model leans while the unit itself keeps its server yaw.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"

namespace quarnel_app::entities::conform {

// Mode 1 pitches about the node's side axis (+X), mode 3 pitches and rolls; any other mode (2
// among them) leaves the node unrotated.
struct ConformNode {
    engine::Entity target;
    uint8_t mode = 0;
};

inline constexpr float kRayRise = 2.0f;     // yards above the unit's feet
inline constexpr float kRayLength = 6.0f;   // so ground more than 4 yd below reads as none
inline constexpr float kWallY = 0.0175f;    // below: a wall's side or a face turned down, read as flat
inline constexpr float kCliffY = 0.3572f;   // below (and above the wall): too steep, no sample
inline constexpr float kSmoothBase = 0.0018f;  // the share of a change left after one second

// The sample a hit normal gives: up for no hit or a wall, nothing for a cliff, else the normal.
std::optional<glm::vec3> classify_hit(std::optional<glm::vec3> normal);
// The node's rotation for a normal in the target's own axes.
glm::quat node_rotation(uint8_t mode, glm::vec3 local_normal);

struct TargetPose {
    glm::vec3 translation{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    bool parked = false;  // its animation is parked this frame
};
struct NodeInput {
    engine::Entity node;
    ConformNode conform;
};
using TargetLookup = std::function<std::optional<TargetPose>(engine::Entity)>;
// The ground ray: (origin, direction, length) → the hit's normal, world axes.
using GroundRay = std::function<std::optional<glm::vec3>(glm::vec3, glm::vec3, float)>;

struct ConformState {
    std::unordered_map<engine::Entity, glm::vec3> normals;  // smoothed, world axes, by target
    std::optional<bool> switched_off;                       // QUARNEL_NO_MOUNT_TILT, read on the first run
    double next_log = 0;
};
struct ConformFrame {
    std::vector<std::pair<engine::Entity, glm::quat>> rotations;  // by node, in input order
    size_t processed = 0;
    float max_pitch = 0;
    engine::Entity max_target = engine::Entity::PLACEHOLDER;
};
// One frame of the smoothing and the node rotations (the environment switch is the caller's).
ConformFrame conform_frame(ConformState& state, float dt, std::span<const NodeInput> nodes,
                           const TargetLookup& target, const GroundRay& ray);

// Post-update, before transforms are propagated.
void conform_units(engine::World& world, ConformState& state);

}  // namespace quarnel_app::entities::conform
