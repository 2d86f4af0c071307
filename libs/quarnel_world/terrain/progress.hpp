// How far the world around the view focus is loaded: wanted tiles and the placements of the near
// ring counted as work items, the latch that keeps a completed load complete, and the readiness
// flags the loading cover and the player's post-teleport hold read.
#pragma once

#include <vector>

#include "quarnel_world/terrain/state.hpp"

namespace quarnel_world::terrain {

struct ProgressInputs {
    TileKey focus_tile;
    const std::vector<TileKey>* wanted = nullptr;
    const TerrainStreamer* streamer = nullptr;
    const Placements* placements = nullptr;
    bool wdt_loading = false;
    bool wmo_world = false;
    bool was_settled = false;  // focus_was_settled before this pass
    bool settled = false;      // ViewFocus.settled
    std::optional<uint64_t> undrawn_regions;  // the static-geometry store's count, when it exists
};

// Returns whether the static-geometry store should bake every dirty cell at once.
bool update_progress(WorldLoadProgress& p, const ProgressInputs& in);

// A tile counts as done when furnished (a failed ADT is furnished as an empty tile).
bool tile_done(const TerrainStreamer& s, TileKey t);

}  // namespace quarnel_world::terrain
