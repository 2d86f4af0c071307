// Reference counting of placements and everything that frees streamed content: one placement
// reference, what one tile owns, the whole streamed world on a map switch and on leaving the world;
// the registration of WMO placements; and the set of resident WMO models for the interior tracker.
#pragma once

#include <array>
#include <chrono>
#include <set>
#include <string>

#include "engine/ecs/fwd.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_world::terrain {

// A WMO placement record, from an ADT or from a WDT's global WMO.
struct WmoRecord {
    std::string path;
    std::array<float, 3> position{};  // served-game X, Y, Z
    std::array<float, 3> rotation{};  // degrees as stored
    uint32_t uid = 0;
    uint32_t doodad_set = 0;
};

// Drops one tile reference; the last one removes the placement and despawns its entities.
void release_placement(engine::World& w, Placements& placements, uint32_t uid, StreamActivity& activity);
// Despawns the tile's root (with its cells), wall, liquids, clutter, welds and merged blobs.
void despawn_tile_owned(engine::World& w, const TileState& tile);
// Every tile, the global WMO and every derived store, at once.
void drop_streamed_world(engine::World& w);
// Adds a reference, or creates the placement (not done, pending + 1).
void register_wmo(engine::World& w, Placements& placements, const WmoRecord& record);

// The system run once when the world stops being live.
void release_world(engine::World& w);

// Hands the model asset ids of the done WMO placements to the residency set (made when missing),
// whose generation steps when that set moved.
void sync_interior_volumes(engine::World& w);

}  // namespace quarnel_world::terrain
