// What a WMO group holds besides drawn geometry: its MLIQ liquid grid as a liquid surface, and the
// floor triangles of an interior group that the footprint queries search.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "quarnel_formats/liquid.hpp"

namespace quarnel_formats::models::wmo::group {

struct FootprintTris {
    std::vector<std::array<float, 3>> vertices;  // every MOVT vertex, as stored
    std::vector<uint16_t> indices;               // three per kept triangle, as stored (not checked
                                                 // against the vertex count: check before use)
    std::vector<std::array<uint8_t, 3>> colors;  // per vertex: red, green, blue
    std::vector<uint8_t> face_flags;             // per kept triangle; 0 without a MOPY entry
    std::vector<uint8_t> face_materials;         // per kept triangle; 0xFF without a MOPY entry
};

std::optional<liquid::LiquidMesh> wmo_group_liquid_mesh(std::span<const uint8_t> bytes);
std::optional<FootprintTris> wmo_group_footprint_tris(std::span<const uint8_t> bytes);

}  // namespace quarnel_formats::models::wmo::group
