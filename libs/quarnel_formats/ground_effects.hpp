// Ground clutter: the catalog of small models per terrain-layer effect (from GroundEffectTexture and
// GroundEffectDoodad), and their scattering over one terrain chunk with the game's own deterministic
// generator, so that grass and stones stand where they always stand.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/error.hpp"

namespace quarnel_formats::chain {
class Chain;
}
namespace quarnel_formats::terrain {
struct ChunkMesh;
}

namespace quarnel_formats::ground_effects {

struct GroundEffect {
    std::array<std::optional<std::string>, 4> slots;  // model paths, in doodad column order
    uint32_t density = 0;                              // doodads per scattered cell; 0 means 8

    // The filled slots' paths in slot order.
    [[nodiscard]] std::vector<std::string> models() const;
};

struct GroundEffectCatalog {
    std::unordered_map<uint32_t, GroundEffect> effects;

    [[nodiscard]] const GroundEffect* effect(uint32_t id) const;
};

struct GroundDoodadPlacement {
    std::string model;
    std::array<float, 3> position{};  // in the space of the chunk's vertex positions
    float rotation = 0;               // radians about the vertical axis
    float scale = 1;
    bool operator==(const GroundDoodadPlacement&) const = default;
};

// The game's clutter generator: a running sum and four byte cursors into a fixed table.
struct ClutterRandomizer {
    uint32_t value = 0;
    uint32_t cursors = 0;  // cursor 0 in bits 0-7 ... cursor 3 in bits 24-31

    // Seeded as the game seeds the generator of one chunk from its global chunk coordinates.
    static ClutterRandomizer for_chunk(uint32_t tile_column, uint32_t tile_row, uint32_t index_x, uint32_t index_y);
    static ClutterRandomizer from_seed(uint32_t h);
    uint32_t shuffle();
};

// `doodad_key_column` picks the GroundEffectDoodad column the texture table's doodad keys refer to
// (terrain streaming uses 1).
engine::Result<GroundEffectCatalog> load_ground_effect_catalog(const chain::Chain& chain, uint8_t doodad_key_column);

std::vector<GroundDoodadPlacement> scatter_ground_doodads(const terrain::ChunkMesh& chunk,
                                                          const GroundEffectCatalog& catalog, uint32_t tile_column,
                                                          uint32_t tile_row, float density_scale);

}  // namespace quarnel_formats::ground_effects
