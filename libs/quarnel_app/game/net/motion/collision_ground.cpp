/*
 * Answers the ground questions of creature movement from the collision world. Steps are delegated
 * to the player's mover and translated into this interface's result, floor rays go through the
 * body queries, and both water lookups share one downward ray that returns a surface height
 * instead of a distance.
 */
#include "quarnel_app/game/net/motion/collision_ground.hpp"

#include <algorithm>
#include <cmath>

#include "quarnel_app/game/player/mover.hpp"

namespace quarnel_app::net::motion::ground {

namespace qc = quarnel_world::collision;

namespace {
// How far above a unit the water search starts: a unit under the surface still finds it.
constexpr float kWaterSearchUp = 50.0f;
// Twice the upward offset, so the search covers 50 above and 50 below: near_y = 20 looks from 70
// down to -30.
constexpr float kWaterSearchReach = 100.0f;
}  // namespace

// Drops the vertical velocity, since the mover finds the height itself. The capsule is the same
// default one for every unit, whatever its size.
StepResult CollisionGround::grounded_step(glm::vec3 centre, glm::vec3 velocity, float dt,
                                          const StepOptions& o) const {
    player::mover::GroundedConfig config;
    // Presence is passed separately from the height, because 0 is a valid water level.
    config.water_support = o.liquid_floor.has_value();
    config.water_surface = o.liquid_floor.value_or(0.0f);
    config.step_height = o.step_height;
    config.snap_extra = o.hover_height;
    const auto step = player::mover::grounded_step(queries_, player::PlayerCapsule{}, centre,
                                                   glm::vec3(velocity.x, 0.0f, velocity.z), dt, config);
    StepResult r;
    r.centre = step.new_centre;
    r.no_floor = step.fell;
    r.on_ground = step.support_found;
    return r;
}

glm::vec3 CollisionGround::airborne_step(glm::vec3 centre, glm::vec3 velocity, float dt) const {
    return player::mover::airborne_step(queries_, player::PlayerCapsule{}, centre, velocity, dt);
}

std::optional<RayHit> CollisionGround::ray_down(glm::vec3 origin, float length) const {
    auto hit = queries_.ray_body(origin, glm::vec3(0, -1, 0), length);
    if (!hit) return std::nullopt;
    // The body ray reports no normal; floors found straight down are taken as level.
    return RayHit{hit->distance, 1.0f};
}

std::optional<float> CollisionGround::liquid_below(glm::vec3 from, float length) const {
    auto hit = qc::one_sided::cast_ray(world_, from, glm::vec3(0, -1, 0), length, {qc::kLiquidMask, nullptr});
    if (!hit) return std::nullopt;
    // Turns the distance into a world height: a start at 60 and a hit after 12 give 48.
    return from.y - hit->distance;
}

// Starts a capsule lift above the given height and lengthens the ray by the same amount, so the
// reach below that height is exactly kSeatReach.
std::optional<float> CollisionGround::liquid_at(float x, float z, float height) const {
    return liquid_below(glm::vec3(x, height + kCapsuleLift, z), kCapsuleLift + kSeatReach);
}

std::optional<float> CollisionGround::water_surface_at(float x, float z, float near_y) const {
    return liquid_below(glm::vec3(x, near_y + kWaterSearchUp, z), kWaterSearchReach);
}

}  // namespace quarnel_app::net::motion::ground
