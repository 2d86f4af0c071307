// Tile cells: the ground of a resident tile drawn as 16 child entities of its root, each the mesh
// of a 4 × 4 block of chunks, built nearest tile first and a few a frame once the player is settled.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/ecs/fwd.hpp"

namespace quarnel_world::terrain {

inline constexpr uint32_t kCellsPerTile = 16;
inline constexpr uint32_t kSettledCellBudget = 4;

// The chunk indices of cell c (row-major 4 × 4 blocks), those below `count` only.
std::vector<uint32_t> cell_chunks(uint32_t cell, std::size_t count);

// One pass; returns the cells spawned.
uint32_t furnish_tile_cells(engine::World& w);

}  // namespace quarnel_world::terrain
