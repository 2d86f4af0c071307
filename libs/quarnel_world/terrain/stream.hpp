// The stream pass: once a frame it follows the shown map, keeps the window of ADT tiles around the
// view focus requested, drops the tiles that left it (handing straddling doodads to a neighbour),
// makes loaded tiles resident within a 4 ms budget and hands its results to the load progress.
#pragma once

#include <chrono>

#include "engine/ecs/fwd.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_world::terrain {

inline constexpr std::chrono::nanoseconds kResidentBudget = std::chrono::milliseconds(4);

// The whole pass (an exclusive system: it spawns the tile roots at once, so the cells and the
// placements of a tile made resident this frame can follow in the same frame).
void stream_terrain(engine::World& w);

// Re-owns the doodads of a dropped tile that other tiles still list; returns how many moved.
uint32_t hand_off_straddlers(engine::World& w, TileKey dropped, const std::vector<uint32_t>& uids);

// The focus the stream follows, in served-game coordinates.
glm::vec3 stream_focus(engine::World& w, const ViewFocus& focus);

}  // namespace quarnel_world::terrain
