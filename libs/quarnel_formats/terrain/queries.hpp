// Point queries over the chunks of one built tile: terrain height, area, impassable flag, ground
// effect and baked shadow under a game-world (x, y). An absent answer means no chunk answers there.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "quarnel_formats/terrain/tile_mesh.hpp"

namespace quarnel_formats::terrain {

std::optional<float> terrain_height_at(std::span<const ChunkMesh> chunks, float x, float y);
std::optional<uint32_t> area_id_at(std::span<const ChunkMesh> chunks, float x, float y);
std::optional<bool> impassable_at(std::span<const ChunkMesh> chunks, float x, float y);
std::optional<uint32_t> ground_effect_at(std::span<const ChunkMesh> chunks, float x, float y);
std::optional<bool> mcsh_shadowed_at(std::span<const ChunkMesh> chunks, float x, float y);

}  // namespace quarnel_formats::terrain
