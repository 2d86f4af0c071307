#include "quarnel_app/net/motion/collision_ground.hpp"

#include <algorithm>
#include <cmath>

namespace quarnel_app::net::motion::ground {

namespace qc = quarnel_world::collision;

namespace {
// How far above a unit the water search starts: a unit under the surface still finds it.
constexpr float kWaterSearchUp = 50.0f;
constexpr float kWaterSearchReach = 100.0f;
}  // namespace

StepResult CollisionGround::grounded_step(glm::vec3 centre, glm::vec3 velocity, float dt,
                                          const StepOptions& o) const {
    StepResult r;
    const float feet = centre.y - kCapsuleLift;
    // Step up first, as far as the headroom allows: what the lifted capsule clears horizontally is
    // low enough to be stepped onto.
    float up = o.step_height;
    if (auto roof = queries_.cast_mover(kMoverCapsule, centre, glm::vec3(0, o.step_height, 0), 0.01f))
        up = roof->distance;
    glm::vec3 v(velocity.x, 0.0f, velocity.z);
    qc::one_sided::GroundedPlane plane{std::nullopt, feet + up, false};
    const auto slid = queries_.slide_mover(kMoverCapsule, centre + glm::vec3(0, up, 0), v, dt,
                                           qc::one_sided::SlideConfig{},
                                           [&](glm::vec3 n, glm::vec3& vel) { plane(n, vel); });
    r.centre = slid.position;
    // Seat on the floor below: down to a step height under the feet the step started from.
    const float reach = (r.centre.y - feet) + o.step_height;
    std::optional<float> floor;
    if (auto hit = queries_.ray_body(r.centre, glm::vec3(0, -1, 0), reach)) floor = r.centre.y - hit->distance;
    if (o.liquid_floor && (!floor || *o.liquid_floor > *floor) && *o.liquid_floor <= r.centre.y) floor = o.liquid_floor;
    if (!floor) {
        r.no_floor = true;
        r.centre.y = centre.y;
        return r;
    }
    r.centre.y = *floor + o.hover_height + kCapsuleLift;
    r.on_ground = true;
    return r;
}

glm::vec3 CollisionGround::airborne_step(glm::vec3 centre, glm::vec3 velocity, float dt) const {
    glm::vec3 v = velocity;
    return queries_.slide_mover(kMoverCapsule, centre, v, dt, qc::one_sided::SlideConfig{}, &qc::one_sided::airborne_plane)
        .position;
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
    return from.y - hit->distance;
}

std::optional<float> CollisionGround::liquid_at(float x, float z, float height) const {
    return liquid_below(glm::vec3(x, height + kCapsuleLift, z), kCapsuleLift + kSeatReach);
}

std::optional<float> CollisionGround::water_surface_at(float x, float z, float near_y) const {
    return liquid_below(glm::vec3(x, near_y + kWaterSearchUp, z), kWaterSearchReach);
}

}  // namespace quarnel_app::net::motion::ground
