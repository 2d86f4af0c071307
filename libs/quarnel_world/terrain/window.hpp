// The stream window: the square of chunks around the focus chunk whose tiles are wanted, and the
// square one chunk wider inside which a resident tile is kept.
#pragma once

#include <cstdint>
#include <vector>

#include "quarnel_world/terrain/state.hpp"

namespace quarnel_world::terrain {

struct StreamWindow {
    int32_t chunk_x = 0, chunk_y = 0;
    int32_t view_chunks = 1;
    int32_t radius = 8;

    // Focus chunk from world_to_chunk; n = far clip / chunk size, truncated (NaN 0, saturating).
    static StreamWindow at(float far_clip, float x, float y);
    // x outer, y inner, both ascending.
    std::vector<TileKey> wanted_tiles() const;
    bool keeps(int32_t tile_x, int32_t tile_y) const;
    TileKey focus_tile() const { return {chunk_x / 16, chunk_y / 16}; }
    bool operator==(const StreamWindow&) const = default;
};

int32_t chebyshev(TileKey a, TileKey b);

}  // namespace quarnel_world::terrain
