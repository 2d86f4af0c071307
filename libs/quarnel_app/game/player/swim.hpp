// Swimming: when the feet are deep enough under a liquid surface the control loop moves the body
// with these steps instead of the land mover. `surface_over_feet` finds the surface,
// `update_swimming` decides whether the player swims, `drive_step` moves him through the water along
// his swim pitch and `breach_step` throws him out of the water when he jumps.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include <glm/glm.hpp>

#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/mover.hpp"
#include "quarnel_app/game/player/player.hpp"

namespace quarnel_world::terrain {
class WorldPoint;
}

namespace quarnel_app::player::swim {

// Depth under the surface, as a share of the body's height, at which the player starts swimming;
// an inch less keeps him swimming.
inline constexpr float kDepthShare = 0.75f;
inline constexpr float kKeepMargin = 0.027777778f;
// Twice gravity: a jump rises for takeoff speed / this.
inline constexpr float kRiseDivisor = 38.58221f;
inline constexpr float kBreachSpeed = 9.096748f;
// Swim speeds without the server's.
inline constexpr float kSwimForward = 4.7222223f;
inline constexpr float kSwimBackward = 2.5f;

// The liquid at a point in engine axes: kind (255 none) and surface height.
using LiquidQuery = std::function<std::pair<uint8_t, float>(glm::vec3)>;
// The world's liquid query for the player.
LiquidQuery liquid_query(const quarnel_world::terrain::WorldPoint& point);

struct Surface {
    bool present = false;
    float height = 0;
};
Surface surface_over_feet(const LiquidQuery& liquid, glm::vec3 position);

struct SwimVerdict {
    bool swimming = false;
    float threshold = 0;  // the depth the verdict was made against
};
// Decides whether the player swims at `elapsed` seconds; writes `swimming` and may reset the pitch.
SwimVerdict update_swimming(Player& player, Surface surface, float elapsed);

struct SwimSpeeds {
    float forward = kSwimForward;
    float backward = kSwimBackward;
};
// The server's swim speeds for the body when it has them and the run speed is not overridden.
SwimSpeeds swim_speeds(const quarnel_app::net::UnitSpeeds* body_speeds, bool speed_override);

// The horizontal forward and right vectors of the player's facing (y 0).
struct SwimBasis {
    glm::vec3 forward{0, 0, -1};
    glm::vec3 right{1, 0, 0};
};

struct DriveInput {
    Surface surface;
    SwimBasis basis;
    float forward_sign = 0;  // −1, 0 or 1
    float strafe = 0;
    SwimSpeeds speeds;
    float sway = 0;  // the drunk sway; 0 when not moving
};

// Moves the swimming player one frame of dt seconds along his swim pitch, never rising above the
// swimming depth.
mover::StepOutcome drive_step(Player& player, float dt, const quarnel_world::collision::WorldCollision& world,
                              const PlayerCapsule& capsule, const LiquidQuery& liquid, const DriveInput& input);

// Throws the player up out of the water.
mover::StepOutcome breach_step(Player& player, float dt, const quarnel_world::collision::WorldCollision& world,
                               const PlayerCapsule& capsule);

}  // namespace quarnel_app::player::swim
