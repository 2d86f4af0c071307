// One ADT tile turned into terrain geometry: per chunk the 145 game-world vertices with normals and
// texture coordinates, a triangle list that leaves holes open, the chunk's texture layers and ground
// effects, the combined alpha image, baked shadow, per-cell maps and liquids; plus the tile's doodad
// and WMO placements in game-world coordinates.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/liquid.hpp"

namespace quarnel_formats::terrain {

struct ChunkMesh {
    std::vector<std::array<float, 3>> positions;  // 145: rows of 9 outer then 8 inner vertices
    std::vector<std::array<float, 3>> normals;    // 145, or empty without usable MCNR
    std::vector<std::array<float, 2>> uvs;        // chunk units, 0..1 across the chunk
    std::vector<uint32_t> indices;                // at most 768
    std::vector<std::string> layer_textures;
    std::vector<uint32_t> layer_effects;  // parallel to layer_textures; 0xFFFFFFFF = none
    std::vector<liquid::LiquidMesh> liquids;
    std::optional<std::string> base_texture;
    std::optional<std::vector<uint8_t>> alpha;   // 16384: 64 x 64 x 4
    std::optional<std::vector<uint8_t>> shadow;  // 4096: 64 x 64, 255 in shadow
    std::array<uint8_t, 64> no_effect_doodad{};
    std::array<uint8_t, 64> dominant_layer{};
    uint32_t index_x = 0;
    uint32_t index_y = 0;
    uint32_t area_id = 0;
    uint16_t holes = 0;
    bool impassable = false;

    // Point queries (game-world x, y); absent when the chunk does not cover the point.
    [[nodiscard]] std::optional<float> height_at(float x, float y) const;
    [[nodiscard]] std::optional<uint32_t> area_at(float x, float y) const;
    [[nodiscard]] std::optional<bool> impassable_at(float x, float y) const;
    [[nodiscard]] std::optional<uint32_t> ground_effect_at(float x, float y) const;
    [[nodiscard]] std::optional<bool> mcsh_shadowed_at(float x, float y) const;
};

struct Doodad {
    std::string model;
    std::array<float, 3> position{};  // game world
    std::array<float, 3> rotation{};  // degrees as stored
    float scale = 1;
    uint32_t unique_id = 0;
};

struct WmoInstance {
    std::string model;
    std::array<float, 3> position{};
    std::array<float, 3> rotation{};
    uint32_t unique_id = 0;
    uint16_t doodad_set = 0;
    uint16_t name_set = 0;
};

struct TileMesh {
    std::vector<ChunkMesh> chunks;
    std::vector<Doodad> doodads;
    std::vector<WmoInstance> wmos;

    [[nodiscard]] size_t vertex_count() const;
};

engine::Result<TileMesh> adt_to_tile_mesh(std::span<const uint8_t> bytes);

}  // namespace quarnel_formats::terrain
