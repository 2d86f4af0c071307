// What the terrain stream publishes once the ground around the player has loaded, for harnesses
// that place the player on ground of their own (a collision slab) with no streamed tiles under it.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/ecs/world.hpp"
#include "quarnel_app/game/player/state.hpp"
#include "quarnel_app/game/player/stream.hpp"
#include "quarnel_wdt/wdt.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace player_test {

// The progress of a stream whose tile under `position` and its ring are resident with nothing
// left pending.
inline quarnel_world::terrain::WorldLoadProgress loaded_around(glm::vec3 position) {
    quarnel_world::terrain::WorldLoadProgress ready;
    const glm::vec3 served = quarnel_app::player::served_position(position);
    const auto [tx, ty] = quarnel_wdt::world_to_tile(served.x, served.y);
    ready.focus_tile = std::pair{int32_t(tx), int32_t(ty)};
    ready.done = ready.total = 1;
    ready.focus_ready = ready.near_ready = ready.complete = true;
    return ready;
}

// The player's tile and its ring are resident with nothing left pending: the next frames end the
// hold a placement puts on the body, as a loaded world ends it in the program.
inline void world_loaded(engine::World& w) {
    w.insert_resource(loaded_around(w.res<quarnel_app::player::Player>()->position));
}

}  // namespace player_test
