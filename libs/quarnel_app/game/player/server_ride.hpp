// Server rides: while the server moves the player's own body along a spline (a charge, a scripted
// ride, a flight path), the player's control state follows the body, the body is kept on the ground
// when the spline asks for it, and when the spline ends the player is back under local control and
// the server is told with a spline-done message.
#pragma once

#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/player/player.hpp"

namespace quarnel_world::collision {
class WorldCollision;
}

namespace quarnel_app::player::server_ride {

// The ground probe: a ray from this far above the body straight down, at most this long.
inline constexpr float kProbeLift = 2.5f;
inline constexpr float kProbeLength = 6.5f;
// Water walking holds the body on the surface unless the swim pitch points below this (−37°).
inline constexpr float kWaterWalkPitch = -0.6457718f;

struct RideGround {
    bool hit = false;
    float height = 0;
};
RideGround ride_ground(const quarnel_world::collision::WorldCollision* collision, glm::vec3 position);

// The height the body takes: the ground under a clamped ride (the surface for a water walker), held
// a yard above it while hovering unless the body is lower; the current height otherwise.
// `surface` is the liquid surface at the position, when there is liquid.
float ride_z(const Player& player, std::optional<float> surface, bool clamp, glm::vec3 position, RideGround ground);

// Once a frame before the control loop; exclusive, for the body's components and the point queries.
void drive_self_ride(engine::World& world);

}  // namespace quarnel_app::player::server_ride
