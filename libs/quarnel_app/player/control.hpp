// The player's set-up and the post-snap hold: the resources the control loop works on, the world
// camera, and the release of the hold once the world around the player is resident. The control
// loop itself is `controller::control` (controller.hpp).
#pragma once

#include <functional>

#include "engine/ecs/world.hpp"
#include "quarnel_app/net/io/writer.hpp"
#include "quarnel_app/player/player.hpp"
#include "quarnel_app/player/state.hpp"

namespace quarnel_app::player {

// The controller's clock, seconds; injectable so that scripts control time.
struct PlayerClock {
    std::function<double()> now;
};

// Whether the world around the player is loaded; the post-snap hold waits for it.
struct WorldResident {
    bool resident = true;
};

// Inserts the player's resources and spawns the world camera with its orbit.
void setup_player(engine::World& world);

// Ends the post-snap hold once the world is resident (or at its bound) and sends a deferred
// worldport acknowledgement.
void release_post_snap_hold(engine::World& world);
bool release_hold(Player& player, double now, bool resident, net::NetCommands& commands);

}  // namespace quarnel_app::player
