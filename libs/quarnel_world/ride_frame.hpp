// Moving frames for effects: particles and ribbons emitted by something standing on a transport
// are stored relative to the transport's heading and position, so they travel with it. Setting
// QUARNEL_NO_RIDE_FRAME keeps every effect in world space.
#pragma once

#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/scene/transform.hpp"

namespace quarnel_world::ride_frame {

// On a riding entity: the transport whose global transform is the moving frame.
struct RideFrame {
    engine::Entity frame;
};

bool disabled();

// The frame an entity rides: its own RideFrame or that of one of its ancestors, at most 8
// entities examined (the entity itself first).
struct RideFrames {
    const engine::World* world = nullptr;
    std::optional<engine::Entity> source(engine::Entity e) const;
};

// The transport's heading (its turn about the vertical axis) and position; pitch, roll and scale
// are dropped, so effects do not roll with a rolling boat.
glm::mat4 ride_matrix(const engine::GlobalTransform& g);

struct StoredFrame {
    std::optional<engine::Entity> source;  // none: world space
    glm::mat4 matrix{1.0f};

    glm::vec3 to_world(glm::vec3 p) const;
    glm::vec3 dir_to_world(glm::vec3 d) const;
    glm::vec3 to_stored(glm::vec3 p) const;
    glm::quat rotation() const;
    // Switches to `next`; the result, when present, moves every stored position into the new frame.
    std::optional<glm::mat4> retarget(const StoredFrame& next);
};

}  // namespace quarnel_world::ride_frame
