/*
 * Flips the walk flag on a toggle press and traces each press, refused ones included, before the
 * flag changes.
 */
#include "quarnel_app/game/player/walk.hpp"

#include "quarnel_app/game/player/move_trace.hpp"

namespace quarnel_app::player::walk {

bool update(Player& p, bool toggle_run_fired, bool dead) {
    if (!toggle_run_fired) return false;
    const bool refused = dead || p.rooted || p.server_ride;
    const bool would_walk = !p.walking;
    move_trace::gait(refused ? "REFUSED" : "commit", would_walk, dead, p.rooted, p.server_ride);
    if (refused) return false;
    p.walking = would_walk;
    return true;
}

}  // namespace quarnel_app::player::walk
