// ADT bytes through the parser, the alpha combiner, the tile-mesh builder and the point queries.
#include <cstddef>
#include <cstdint>
#include <span>

#include "quarnel_adt/adt.hpp"
#include "quarnel_adt/combined_alpha.hpp"
#include "quarnel_formats/ground_effects.hpp"
#include "quarnel_formats/terrain/queries.hpp"
#include "quarnel_formats/terrain/tile_mesh.hpp"

// Takes one input down two separate paths. The first parses it and builds a combined alpha map for
// each chunk; the second turns the same bytes into a tile mesh, and a failed parse does not skip
// it. The mesh's vertex count and indices are checked before its chunks go to the point queries
// and the doodad scatter.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    if (auto adt = quarnel_adt::parse_adt(bytes)) {
        for (const auto& c : (*adt)->chunks) {
            quarnel_adt::CombinedAlphaMap big(c, true, false);
            (void)big;
        }
    }
    auto tile = quarnel_formats::terrain::adt_to_tile_mesh(bytes);
    if (!tile) return 0;
    quarnel_formats::ground_effects::GroundEffectCatalog catalog;
    for (uint32_t id = 0; id < 4; ++id) catalog.effects[id].slots[id] = "m.m2";
    for (const auto& c : tile->chunks) {
        if (c.positions.size() != 145) __builtin_trap();
        for (uint32_t i : c.indices)
            if (i >= 145) __builtin_trap();
        // Reading the first position relies on the size check above. The query point lies 3 units
        // below that vertex on both axes.
        const float x = c.positions[0][0] - 3, y = c.positions[0][1] - 3;
        (void)quarnel_formats::terrain::terrain_height_at(tile->chunks, x, y);
        (void)quarnel_formats::terrain::mcsh_shadowed_at(tile->chunks, x, y);
        (void)quarnel_formats::terrain::ground_effect_at(tile->chunks, x, y);
        (void)quarnel_formats::ground_effects::scatter_ground_doodads(c, catalog, 1, 2, 1.0f);
    }
    return 0;
}
