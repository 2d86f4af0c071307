// The player controller in its first form: each frame it applies the server's moves, moves the body
// from this frame's input (walking, strafing, turning, jumping and falling onto the ground beneath),
// streams the movement to the server and writes the body's pose. The camera dynamics and the full
// mover come later; the operations are called in their final order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <glm/glm.hpp>

#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/net/io/writer.hpp"
#include "quarnel_app/player/embodiment.hpp"
#include "quarnel_app/player/player.hpp"

namespace quarnel_app::player {

// This frame's movement input, written by the input bindings (or a test script).
struct PlayerInput {
    MoveInput move;
    bool jump = false;
    std::optional<SwimInput> swim;
};

// The player's own speeds, as the server last forced them.
struct MoveSpeed {
    net::UnitSpeeds speeds;
};

// The controller's clock, seconds; injectable so that scripts control time.
struct PlayerClock {
    std::function<double()> now;
};

// The ground under a position (engine axes), when the world knows it.
struct PlayerGround {
    std::function<std::optional<float>(const glm::vec3&)> height;
    // The entity whose collider the feet stand on; without it rides are neither boarded nor left.
    std::function<std::optional<engine::Entity>(const glm::vec3&)> support;
};

// Whether the world around the player is loaded; the post-snap hold waits for it.
struct WorldResident {
    bool resident = true;
};

// The controller's memory between frames.
struct ControlState {
    engine::MessageCursor control, worldports, teleports, self_moves, modes, knockbacks, speeds;
    std::optional<double> last_now;
    std::optional<float> ground_y;
    std::optional<engine::Entity> camera;
};

// The jump's launch speed and gravity of the served game (yards per second, per second squared).
inline constexpr float kJumpSpeed = 7.9555473f;
inline constexpr float kGravity = 19.291105f;

// Inserts the player's resources and spawns the world camera with its orbit.
void setup_player(engine::World& world);

// Exclusive: the controller reads the server's seven kinds of move messages and writes the body, the
// camera and the command channel in one pass, in the order the protocol demands.
void control(engine::World& world);

// Ends the post-snap hold once the world is resident (or at its bound) and sends a deferred
// worldport acknowledgement.
void release_post_snap_hold(engine::World& world);
bool release_hold(Player& player, double now, bool resident, net::NetCommands& commands);

}  // namespace quarnel_app::player
