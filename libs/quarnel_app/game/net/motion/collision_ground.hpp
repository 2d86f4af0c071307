// The ground world of creature clamping and remote steps on the world's collision: the player's
// mover steps the player's capsule for them, straight-down rays find seats, and rays against the
// liquid layer find water surfaces.
#pragma once

#include "quarnel_app/game/net/motion/ground.hpp"
#include "quarnel_world/collision.hpp"

namespace quarnel_app::net::motion::ground {

class CollisionGround final : public GroundWorld {
public:
    CollisionGround(const quarnel_world::collision::CollisionWorld& world,
                    const quarnel_world::collision::MoverTraceExclusions* exclusions)
        : world_(world), queries_(world, exclusions) {}
    StepResult grounded_step(glm::vec3 centre, glm::vec3 velocity, float dt, const StepOptions& options) const override;
    glm::vec3 airborne_step(glm::vec3 centre, glm::vec3 velocity, float dt) const override;
    std::optional<RayHit> ray_down(glm::vec3 origin, float length) const override;
    std::optional<float> liquid_at(float x, float z, float height) const override;
    std::optional<float> water_surface_at(float x, float z, float near_y) const override;

private:
    std::optional<float> liquid_below(glm::vec3 from, float length) const;

    const quarnel_world::collision::CollisionWorld& world_;
    quarnel_world::collision::WorldCollision queries_;
};

}  // namespace quarnel_app::net::motion::ground
