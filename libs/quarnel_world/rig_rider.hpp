// Skinned models carried by a joint of another rig (a weapon in a hand): their palette rows come
// every frame from the carrying rig's joint, never from the transform hierarchy.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"

namespace quarnel_world::rig_rider {

struct RigRider {
    engine::Entity rig;         // holds the carrying RigPose
    glm::vec3 offset{0.0f};     // the rider's origin in the carrying joint's space
    uint16_t joint = 0;
    uint16_t slot = 0;          // for rigid writes
};

// write_rig_riders: posed riders with loaded bind poses bone by bone on top of the carrying joint,
// the others rigidly (one matrix in every bone).
void write_rig_riders(engine::World& w, std::vector<glm::mat4>& scratch);

}  // namespace quarnel_world::rig_rider
