/*
 * Builds two things from a group's bytes: a liquid surface from its tile grid, and the triangle
 * list of an interior group. Each function parses the bytes anew with parse_group and returns
 * nothing when the group does not qualify. The liquid mesh keeps every grid vertex and leaves
 * hidden tiles out of the index list alone, so positions, UVs and depths stay addressable by row *
 * width + column.
 */
#include "quarnel_formats/models/wmo/group_floors.hpp"

#include <cmath>
#include <limits>
#include <variant>

#include "quarnel_formats/models/wmo/group_parse.hpp"
#include "quarnel_wmo/wmo.hpp"

namespace quarnel_formats::models::wmo::group {

namespace {

using liquid::LiquidKind;
using liquid::LiquidMesh;

constexpr float kLiquidStep = 4.1666665f;  // 25/6 units per liquid tile
using detail::kOutdoorFlags;
using detail::parse_group;
constexpr uint8_t kNoFootprint = 0x08 | 0x80;

std::optional<LiquidKind> kind_of(uint32_t type) {
    switch (type) {
        case 0:
        case 4: return LiquidKind::Still;
        case 1: return LiquidKind::Ocean;
        case 8: return LiquidKind::Rapids;
        case 2:
        case 6: return LiquidKind::Magma;
        case 3:
        case 7: return LiquidKind::Slime;
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<LiquidMesh> wmo_group_liquid_mesh(std::span<const uint8_t> bytes) {
    auto g = parse_group(bytes);
    if (!g || !g->liquid) return std::nullopt;
    const quarnel_wmo::WmoLiquid& l = *g->liquid;
    // Widened to 64 bits so that the products below cannot wrap. A grid needs one more vertex than
    // tiles each way.
    const uint64_t xv = l.x_verts, yv = l.y_verts, xt = l.x_tiles, yt = l.y_tiles;
    if (xv < 2 || yv < 2 || xv != xt + 1 || yv != yt + 1 || l.heights.size() < xv * yv || l.tile_flags.size() < xt * yt)
        return std::nullopt;

    std::optional<uint32_t> type;
    // 15 means that the header names no type, and the first tile whose low four bits are not 15
    // decides for the whole grid. Other values keep their low four bits: 18 gives 2, Magma.
    if (g->group_liquid != 15) {
        type = g->group_liquid & 0x0F;
    } else {
        for (uint8_t f : l.tile_flags)
            if ((f & 0x0F) != 0x0F) {
                type = f & 0x0F;
                break;
            }
    }
    if (!type) return std::nullopt;
    const auto kind = kind_of(*type);
    if (!kind) return std::nullopt;

    LiquidMesh m;
    m.width = l.x_verts;
    m.height = l.y_verts;
    m.cells.assign(xt * yt, 0);
    m.bit7_cells.assign(xt * yt, 0);
    std::vector<uint8_t> used(xv * yv, 0);
    for (uint64_t r = 0; r < yt; ++r)
        for (uint64_t c = 0; c < xt; ++c) {
            const uint64_t t = r * xt + c;
            const uint8_t flag = l.tile_flags[t];
            if ((flag & 0x0F) == 0x0F) continue;
            m.cells[t] = 1;
            m.bit7_cells[t] = (flag >> 7) & 1;
            // With 3 vertices per row, the tile at row 1, column 0 has a = 3, b = 4, e = 6, f = 7
            // and gives triangles 3,6,7 and 3,7,4.
            const uint32_t a = uint32_t(r * xv + c), b = a + 1, e = a + uint32_t(xv), f = e + 1;
            m.indices.insert(m.indices.end(), {a, e, f, a, f, b});
            used[a] = used[b] = used[e] = used[f] = 1;
        }
    if (m.indices.empty()) return std::nullopt;

    // Vertices that belong to no shown tile, or whose height is not finite, take the lowest finite
    // height in use, or the corner's z if there is none. Their stored heights thus never reach the
    // mesh.
    float fill = std::numeric_limits<float>::infinity();
    for (uint64_t i = 0; i < xv * yv; ++i)
        if (used[i] && std::isfinite(l.heights[i])) fill = std::min(fill, l.heights[i]);
    if (!std::isfinite(fill)) fill = l.corner.z;

    const bool water = *kind == LiquidKind::Still || *kind == LiquidKind::Ocean || *kind == LiquidKind::Rapids;
    m.positions.resize(xv * yv);
    m.uvs.resize(xv * yv);
    m.depths.resize(xv * yv);
    for (uint64_t r = 0; r < yv; ++r)
        for (uint64_t c = 0; c < xv; ++c) {
            const uint64_t i = r * xv + c;
            const float x = float(c) * kLiquidStep + l.corner.x;
            const float y = float(r) * kLiquidStep + l.corner.y;
            const float h = l.heights[i];
            m.positions[i] = {x, y, used[i] && std::isfinite(h) ? h : fill};
            // UVs come from the position, so one tile spans one texture unit and the corner's
            // offset is kept.
            m.uvs[i] = {x / kLiquidStep, y / kLiquidStep};
            m.depths[i] = water && i < l.depths.size() ? float(l.depths[i]) / 255.0f : 0.0f;
        }
    m.material = l.material;
    m.kind = *kind;
    m.raw_type = uint8_t(*type);
    return m;
}

std::optional<FootprintTris> wmo_group_footprint_tris(std::span<const uint8_t> bytes) {
    auto g = parse_group(bytes);
    // The colour count must match exactly here; the one-short case that parallel_colors fills up
    // is refused.
    if (!g || (g->flags & kOutdoorFlags) || g->colors.size() != g->vertices.size()) return std::nullopt;
    FootprintTris out;
    const size_t n = g->vertices.size();
    for (size_t t = 0; t < g->indices.size() / 3; ++t) {
        const bool has_mopy = t < g->mopy.size();
        // A triangle without a MOPY entry is kept. The three lists grow together, so kept triangle
        // k owns indices 3k to 3k + 2 and entry k of the flags and materials.
        if (has_mopy && (g->mopy[t].flags & kNoFootprint)) continue;
        // Copied as stored, without a range check: every user compares each index with the vertex
        // count before it reads a vertex or a colour.
        const uint16_t* idx = &g->indices[3 * t];
        out.indices.insert(out.indices.end(), idx, idx + 3);
        out.face_flags.push_back(has_mopy ? g->mopy[t].flags : 0);
        out.face_materials.push_back(has_mopy ? g->mopy[t].material_id : 0xFF);
    }
    out.vertices.reserve(n);
    for (const auto& v : g->vertices) out.vertices.push_back({v.x, v.y, v.z});
    out.colors.reserve(n);
    for (const auto& c : g->colors) out.colors.push_back({c.r, c.g, c.b});
    return out;
}

}  // namespace quarnel_formats::models::wmo::group
