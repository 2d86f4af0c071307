// Access to a map's terrain tiles by map directory through the patch chain: its WDT, the tile
// under or near a point, and tile meshes loaded one by one or around a point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "quarnel_wdt/wdt.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::terrain {

// (first, second) as world_to_tile answers: first = the x of the tile file name (column).
using TilePair = std::pair<uint32_t, uint32_t>;

// Reads "World\Maps\{dir}\{dir}.wdt" through the chain.
engine::Result<quarnel_wdt::WdtFile> read_wdt(const chain::Chain& chain, std::string_view dir);

struct MapTiles {
    std::string dir;
    quarnel_wdt::WdtFile wdt;

    static engine::Result<MapTiles> load(const chain::Chain& chain, std::string_view dir);
    [[nodiscard]] TilePair tile_at(float x, float y) const;
    // Every existing tile within `radius` tiles (per axis) of the point's tile, nearest first.
    [[nodiscard]] std::vector<TilePair> existing_in_radius(float x, float y, int32_t radius) const;
};

// The point's tile when it exists, else the first existing tile in growing squares up to 4 away.
engine::Result<TilePair> find_tile_near(const chain::Chain& chain, std::string_view dir, float x, float y);
// Reads "World\Maps\{dir}\{dir}_{x}_{y}.adt" and builds its mesh.
engine::Result<TileMesh> load_tile_mesh(const chain::Chain& chain, std::string_view dir, uint32_t x, uint32_t y);
// Every existing tile within `radius` of the point's tile that loads, in scan order.
engine::Result<std::vector<std::pair<TilePair, TileMesh>>> load_tiles_around(const chain::Chain& chain,
                                                                             std::string_view dir, float x, float y,
                                                                             uint32_t radius);

}  // namespace quarnel_formats::terrain
