// What the motion of replicated units needs of the world's collision, as a narrow interface: one
// capsule step on the ground or in the air, a ray down, and the liquid surfaces. The clamp and the
// remote steps use it (ground.hpp builds it over the world's collision), so the units' motion state
// does not depend on how collision is built.
#pragma once

#include <optional>

#include <glm/vec3.hpp>

namespace quarnel_app::net::motion::ground {

// Capsule centre above the feet, shared with the player's mover.
inline constexpr float kCapsuleLift = 1.0138888f;
inline constexpr float kSeatRaise = 0.0277778f;
inline constexpr float kSeatReach = 4.0277777f;
inline constexpr float kSwimThreshold = 1.5208333f;  // 0.75 × the default collision height
inline constexpr float kSwimHysteresis = 0.0277778f;

struct StepOptions {
    std::optional<float> liquid_floor;  // a liquid surface the unit may stand on
    float step_height = 2.0f;
    float hover_height = 0.0f;
};
struct StepResult {
    glm::vec3 centre{0.0f};  // engine axes
    bool no_floor = false;
    bool on_ground = false;
};
struct RayHit {
    float distance = 0;
    float normal_y = 1;
};

// What the clamp needs of the world (engine axes, heights along +Y).
class GroundWorld {
public:
    virtual ~GroundWorld() = default;
    // One grounded move-and-slide step of the mover's capsule by velocity × dt.
    virtual StepResult grounded_step(glm::vec3 centre, glm::vec3 velocity, float dt, const StepOptions& options) const = 0;
    // One airborne move-and-slide step; returns the new capsule centre.
    virtual glm::vec3 airborne_step(glm::vec3 centre, glm::vec3 velocity, float dt) const = 0;
    // The first floor straight below `origin` within `length`.
    virtual std::optional<RayHit> ray_down(glm::vec3 origin, float length) const = 0;
    // The liquid surface height at a horizontal position near `height`, if any.
    virtual std::optional<float> liquid_at(float x, float z, float height) const = 0;
    // The water surface over a horizontal position, searched from a little above `near_y`, if any.
    virtual std::optional<float> water_surface_at(float x, float z, float near_y) const = 0;
};

}  // namespace quarnel_app::net::motion::ground
