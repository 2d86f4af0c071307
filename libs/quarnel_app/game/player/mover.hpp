// The kinematic mover: the player's body moves by shape casts and the one-sided move-and-slide of
// the world's collision, never by rigid-body dynamics. `step` advances the player one frame on land
// or in the air (ground probe, jump, gravity, knockback, air control, step-up, snap-down, standing on
// water, hovering and the wedge rest); `grounded_step` and `airborne_step` are its two motion
// primitives, also used by the remote-unit extrapolation and creature ground clamping with their
// own configurations. Everything works on the capsule centre, `PlayerCapsule::centre` above the feet.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "quarnel_app/game/player/player.hpp"

namespace quarnel_world::collision {
class WorldCollision;
struct Shape;
namespace one_sided {
struct SlideConfig;
}
}  // namespace quarnel_world::collision

namespace quarnel_app::player::mover {

// Yards per second squared, and yards per second.
inline constexpr float kGravity = 19.291105f;
inline constexpr float kJumpSpeed = 7.955547f;
inline constexpr float kTerminalSpeed = 60.148f;
inline constexpr float kSafeFallSpeed = 7.0f;
// A contact normal with at least this up component is ground one can stand on (50°).
inline constexpr float kWalkable = 0.642788f;
inline constexpr float kStepHeight = 1.0f;
inline constexpr float kHoverHeight = 1.0f;
inline constexpr float kHoverRise = 7.0f;
// Skin of every shape cast of the mover.
inline constexpr float kCastSkin = 0.02f;

// The capsule as the collision world casts it.
quarnel_world::collision::Shape capsule_shape(const PlayerCapsule& capsule);

// The move-and-slide configuration of every mover step and of the swimming steps.
const quarnel_world::collision::one_sided::SlideConfig& slide_config();

// What the step-up probe found in front of a grounded motion.
struct StepVerdict {
    enum class Kind : uint8_t {
        NoOpposingFace = 0,
        NoHeadroom = 1,
        NoFloor = 2,
        SteepFloor = 3,
        NetZero = 4,
        Commit = 5,
    };
    Kind kind = Kind::NoOpposingFace;
    float up = 0;   // headroom found
    float fwd = 0;  // forward distance travelled at the raised height
    float d = 0;    // distance down to the floor found
    float ny = 0;   // that floor's normal y
    float dy = 0;   // net rise
    glm::vec3 target{0.0f};  // Commit: the centre on the step
    [[nodiscard]] std::string text() const;
};

// How a grounded motion treats the ground under it.
struct GroundedConfig {
    bool water_support = false;
    float water_surface = 0;
    float step_height = kStepHeight;
    // Extra snap reach (the hover height while hovering); subtracted from the drop again.
    float snap_extra = 0;
    bool step_carry = false;
};

struct GroundedOutcome {
    bool stepped_up = false;
    float height_change = 0;  // new centre y − old centre y
    bool fell = false;        // no support below
    float fall_drop = 0;      // how far the centre may be lowered although no support was found
    float snap_distance = 0;
    bool support_found = false;
    float support_distance = 0;
    float support_normal_y = 0;
    std::optional<engine::Entity> ground_entity;  // none when the support is water or absent
    glm::vec3 new_centre{0.0f};
    bool new_step_carry = false;
    StepVerdict verdict;
};

// One grounded motion of the capsule centre by the horizontal velocity over dt seconds: step-up
// probe, slide along the ground, snap down onto the support.
GroundedOutcome grounded_step(const quarnel_world::collision::WorldCollision& world, const PlayerCapsule& capsule,
                              glm::vec3 centre, glm::vec3 velocity, float dt, const GroundedConfig& config);

// One airborne move-and-slide of the centre by the velocity over dt seconds; returns the new centre.
glm::vec3 airborne_step(const quarnel_world::collision::WorldCollision& world, const PlayerCapsule& capsule,
                        glm::vec3 centre, glm::vec3 velocity, float dt);

// This frame's wishes for `step`.
struct StepInput {
    bool wishing = false;
    glm::vec3 wish{0.0f};  // horizontal wish direction
    float move_speed = 0;
    bool jump = false;
    bool queued_launch = false;
    // A knockback's launch velocity (engine axes, y up).
    std::optional<glm::vec3> knockback;
    bool water_support = false;
    float water_surface = 0;
    float air_speed = 2.5f;
};

// The result of a land step (and of the swimming steps, which also give the pitch the body tilts by).
struct StepOutcome {
    std::optional<engine::Entity> ground_entity;
    bool held = false;
    bool grounded = false;
    bool launched = false;
    bool knockback_flown = false;
    bool air_nudge = false;
    float pitch = 0;
};

// Advances the player one frame of dt seconds on land or in the air.
StepOutcome step(Player& player, float dt, const quarnel_world::collision::WorldCollision& world,
                 const PlayerCapsule& capsule, const StepInput& input);

}  // namespace quarnel_app::player::mover
