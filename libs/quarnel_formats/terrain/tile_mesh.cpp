/*
 * Builds a TileMesh from the raw bytes of one ADT. adt_to_tile_mesh parses the bytes, passes each
 * parsed chunk through build_chunk, then copies the doodad and WMO placements whose name index is
 * valid. One budget, sized from the input length, is charged for every copied name across all
 * three stages, and running out of it fails the whole tile. A chunk without enough height data is
 * merely left out.
 */
#include "quarnel_formats/terrain/tile_mesh.hpp"

#include "quarnel_adt/adt.hpp"
#include "quarnel_adt/combined_alpha.hpp"
#include "quarnel_bytes/budget.hpp"
#include "quarnel_formats/terrain/grid_snap.hpp"

namespace quarnel_formats::terrain {

namespace {

constexpr float kPlacementOrigin = 17066.666f;  // 0x46855555
constexpr float kNormalScale = 127.0f;
constexpr float kUvStep = 0.125f;

// Every layer, doodad and WMO placement copies a name that many records may share, so each copy is
// charged to the tile's budget (its length plus one for the entry).
bool charge(quarnel_bytes::Budget& budget, const std::string& name) { return budget.take(name.size() + 1); }

// An empty result means either too few heights or a refused name charge. The caller tells them
// apart by asking the budget whether it is exhausted, so a new failure return here would be
// treated as a skipped chunk.
std::optional<ChunkMesh> build_chunk(const quarnel_adt::McnkChunk& c, const std::vector<std::string>& textures,
                                     quarnel_bytes::Budget& budget) {
    if (!c.heights || c.heights->size() < 145) return std::nullopt;
    const auto& h = *c.heights;
    // Normals are taken only as a full set, so m.normals is either parallel to m.positions or
    // empty.
    const bool with_normals = c.normals && c.normals->size() >= 145;
    const float p0 = c.position[0], p1 = c.position[1], p2 = c.position[2];

    ChunkMesh m;
    m.positions.reserve(145);
    m.uvs.reserve(145);
    if (with_normals) m.normals.reserve(145);
    for (uint32_t r = 0; r < 9; ++r) {
        const float x = snap_to_grid(p0, r);
        for (uint32_t col = 0; col < 9; ++col) {
            // Heights interleave 9 outer and 8 inner values, 17 per row pair. Outer vertex (r,
            // col) sits at 17r + col and inner at 17r + 9 + col, so the last outer vertex, (8, 8),
            // is 17 * 8 + 8 = 144. Vertices are pushed in this same order, which lets the index
            // list and the normals use the file's numbering.
            const uint32_t i = 17 * r + col;
            m.positions.push_back({x, snap_to_grid(p1, col), h[i] + p2});
            m.uvs.push_back({float(col) * kUvStep, float(r) * kUvStep});
        }
        // The ninth outer row has no inner row after it; going on would read heights from index
        // 145 up.
        if (r == 8) break;
        const float xi = p0 - (float(r) * kUnit + kHalfUnit);
        for (uint32_t col = 0; col < 8; ++col) {
            const uint32_t i = 17 * r + 9 + col;
            m.positions.push_back({xi, p1 - (float(col) * kUnit + kHalfUnit), h[i] + p2});
            m.uvs.push_back({(float(col) + 0.5f) * kUvStep, (float(r) + 0.5f) * kUvStep});
        }
    }
    if (with_normals)
        for (size_t i = 0; i < 145; ++i) {
            const auto& n = (*c.normals)[i];
            m.normals.push_back({float(n[0]) / kNormalScale, float(n[1]) / kNormalScale, float(n[2]) / kNormalScale});
        }

    m.indices.reserve(768);
    for (uint32_t r = 0; r < 8; ++r)
        for (uint32_t col = 0; col < 8; ++col) {
            // Each of the 16 hole bits covers a 2 x 2 group of cells. Cell r = 5, col = 2 tests
            // bit (5 / 2) * 4 + 2 / 2 = 9, and a set bit drops 4 cells, or 48 indices.
            if (c.holes & (1u << ((r / 2) * 4 + col / 2))) continue;
            // Four triangles fan around the inner vertex cc, all turning the same way round. For
            // the first cell tl, tr, bl, br and cc are 0, 1, 17, 18 and 9.
            const uint32_t tl = 17 * r + col, tr = tl + 1, bl = tl + 17, br = tl + 18, cc = tl + 9;
            m.indices.insert(m.indices.end(), {cc, tl, bl, cc, bl, br, cc, br, tr, cc, tr, tl});
        }

    if (c.layers) {
        for (const auto& layer : *c.layers) {
            // A layer with an unknown texture is skipped in both vectors, which keeps them
            // parallel.
            if (layer.texture_id >= textures.size()) continue;
            if (!charge(budget, textures[layer.texture_id])) return std::nullopt;
            m.layer_textures.push_back(textures[layer.texture_id]);
            m.layer_effects.push_back(layer.effect_id);
        }
    }
    if (!m.layer_textures.empty()) m.base_texture = m.layer_textures.front();
    if (m.layer_textures.size() >= 2)
        m.alpha = std::move(quarnel_adt::CombinedAlphaMap(c, /*big_alpha=*/false, /*fix_edges=*/true).data);

    if (c.shadow) {
        // Byte r * 8 + k holds columns 8k .. 8k + 7 of row r, least significant bit first.
        std::vector<uint8_t> s(4096);
        // Byte 9, for example, fills s[72] to s[79], which is row 1, columns 8 to 15.
        for (size_t i = 0; i < 512; ++i) {
            const uint8_t bits = (*c.shadow)[i];
            for (size_t b = 0; b < 8; ++b) s[i * 8 + b] = (bits >> b) & 1 ? 255 : 0;
        }
        m.shadow = std::move(s);
    }
    for (uint32_t n = 0; n < 64; ++n) {
        // Two bits per cell, lowest first: cell 6 reads byte 1 shifted right by 4. The flag below
        // takes one bit per cell, so cell 13 reads byte 1, bit 5.
        m.dominant_layer[n] = (c.low_quality_layer_map[n / 4] >> (2 * (n % 4))) & 3;
        m.no_effect_doodad[n] = (c.no_effect_doodad[n / 8] >> (n % 8)) & 1;
    }
    for (const auto& q : c.liquids)
        if (auto l = liquid::liquid_from_mclq(q, p0, p1)) m.liquids.push_back(std::move(*l));
    m.index_x = c.index_x;
    m.index_y = c.index_y;
    m.area_id = c.area_id;
    m.holes = c.holes;
    m.impassable = (c.flags & 0x2) != 0;
    return m;
}

// Placements are stored with height in the middle and the horizontal axes swapped and measured
// from the origin. {17066.666, 50, 17000} becomes about {66.666, 0, 50}. Chunk positions do not
// pass through here.
std::array<float, 3> to_game_world(const std::array<float, 3>& p) {
    return {kPlacementOrigin - p[2], kPlacementOrigin - p[0], p[1]};
}

}  // namespace

size_t TileMesh::vertex_count() const {
    size_t n = 0;
    for (const auto& c : chunks) n += c.positions.size();
    return n;
}

engine::Result<TileMesh> adt_to_tile_mesh(std::span<const uint8_t> bytes) {
    auto parsed = quarnel_adt::parse_adt(bytes);
    if (!parsed) return std::unexpected(engine::Error(parsed.error().to_string()).with_context("parsing ADT"));
    const quarnel_adt::RootAdt& adt = **parsed;
    auto budget = quarnel_bytes::Budget::for_input(bytes.size());
    const auto over_budget = [](const char* what) {
        return engine::failf("ADT tile exceeds its work budget: {}", what);
    };
    TileMesh tile;
    tile.chunks.reserve(adt.chunks.size());
    for (const auto& c : adt.chunks) {
        if (auto m = build_chunk(c, adt.textures, budget)) tile.chunks.push_back(std::move(*m));
        if (budget.exhausted()) return over_budget("layer textures");
    }
    // Skipped chunks leave no gap, so a position in tile.chunks need not match the file's; index_x
    // and index_y identify a chunk.
    if (tile.chunks.empty()) return engine::fail("ADT produced no terrain chunks (no MCVT height data?)");
    for (const auto& d : adt.doodads) {
        if (d.name_id >= adt.doodad_names.size()) continue;
        if (!charge(budget, adt.doodad_names[d.name_id])) return over_budget("doodad placements");
        // Scale is fixed point with 1024 as one, so a stored 512 becomes 0.5.
        tile.doodads.push_back(
            {adt.doodad_names[d.name_id], to_game_world(d.position), d.rotation, float(d.scale) / 1024.0f, d.unique_id});
    }
    for (const auto& w : adt.wmos) {
        if (w.name_id >= adt.wmo_names.size()) continue;
        if (!charge(budget, adt.wmo_names[w.name_id])) return over_budget("WMO placements");
        tile.wmos.push_back({adt.wmo_names[w.name_id], to_game_world(w.position), w.rotation, w.unique_id,
                             w.doodad_set, w.name_set});
    }
    return tile;
}

}  // namespace quarnel_formats::terrain
