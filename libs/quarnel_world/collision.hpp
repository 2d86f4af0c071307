// Collision without dynamics: a collision world that colliders live in and that rays and shapes
// are cast against, with no simulation step. The collision package's settings the world foundation
// fixes live here too. Bullet stays behind the CollisionWorld's own translation unit.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <glm/vec3.hpp>

#include "engine/app/plugin.hpp"
#include "engine/ecs/entity.hpp"

namespace quarnel_world::collision {

// The collision world: broad phase, dispatcher and the collision objects; nothing is simulated.
class CollisionWorld {
public:
    CollisionWorld();
    ~CollisionWorld();
    CollisionWorld(CollisionWorld&&) noexcept;
    CollisionWorld& operator=(CollisionWorld&&) noexcept;

    // A static axis-aligned box collider; returns its key.
    uint32_t add_box(glm::vec3 center, glm::vec3 half_extents);
    bool remove(uint32_t key);
    std::size_t size() const;
    // The first hit fraction (0..1) of the segment from → to, if any.
    std::optional<float> ray_cast(glm::vec3 from, glm::vec3 to) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The collision package's settings that the foundation sets.
struct SubstepCount {
    uint32_t count = 6;
};
struct Gravity {
    glm::vec3 v{0.0f, -9.81f, 0.0f};
};
struct TransformSync {
    bool propagate_before_step = true;
    bool transform_to_position = true;
    bool position_to_transform = true;
    bool transform_to_collider_scale = false;
    bool operator==(const TransformSync&) const = default;
};

// A collider of an entity inside the CollisionWorld.
struct Collider {
    uint32_t key = 0;
};

// Bumped whenever a collider goes away, so cached casts know to ask again.
struct ColliderEpoch {
    uint64_t value = 0;
};
// Entities that the mover's traces ignore.
struct MoverTraceExclusions {
    std::set<engine::Entity> entities;
};

// Adds the collision world and the package's settings (their package defaults), no simulation.
struct CollisionPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::collision::CollisionPlugin"; }
    void build(engine::App& app) override;
};

// First schedule: bumps ColliderEpoch for each removed Collider.
void add_track_collider_removals(engine::App& app);

}  // namespace quarnel_world::collision
