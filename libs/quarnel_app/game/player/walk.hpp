// The walk toggle: ToggleRun switches between walking and running unless the player is dead,
// rooted or on a server ride.
#pragma once

#include "quarnel_app/game/player/player.hpp"

namespace quarnel_app::player::walk {

// Handles this frame's ToggleRun; returns whether `walking` changed.
bool update(Player& player, bool toggle_run_fired, bool dead);

}  // namespace quarnel_app::player::walk
