/*
 * Answers questions about a point on the terrain: height, area, passability, ground effect and
 * baked shadow. Each chunk method first asks covers() whether the point lies in its square and
 * returns none if not. The functions over a span try the chunks in order and return the first
 * answer; height and shadow first try to pick the chunk directly from a complete tile.
 */
#include "quarnel_formats/terrain/queries.hpp"

#include <algorithm>
#include <cmath>

namespace quarnel_formats::terrain {

namespace {

constexpr float kTileSize = 533.3333f;    // 0x44055555
constexpr float kChunkSize = 33.333332f;  // 0x42055555
constexpr float kDegenerate = 1e-9f;      // 0x3089705F

// Truncation toward zero with saturation (negative values and NaN give 0).
uint32_t to_index(float v) {
    // The negated test also catches NaN. Both checks are needed because converting a float outside
    // the target range is undefined.
    if (!(v > 0.0f)) return 0;
    if (v >= 4294967296.0f) return UINT32_MAX;
    return uint32_t(v);
}

struct Cover {
    float u, v;
    uint32_t cell;  // row * 8 + column
};

std::optional<Cover> covers(const ChunkMesh& c, float x, float y) {
    if (c.positions.empty()) return std::nullopt;
    // Vertex 0 is the corner with the largest x and y, so u and v grow as x and y fall. With the
    // corner at x = 100, x = 83.33333 gives u of about 0.5, hence row 4.
    const float u = ((c.positions[0][0] - x) / kTileSize) * 16.0f;
    const float v = ((c.positions[0][1] - y) / kTileSize) * 16.0f;
    // Both borders are inclusive, so a point on a shared edge is covered by both neighbours.
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f)) return std::nullopt;
    // u = 1 would give row 8, hence the clamp to 7.
    const uint32_t row = std::min(to_index(u * 8.0f), 7u), col = std::min(to_index(v * 8.0f), 7u);
    return Cover{u, v, row * 8 + col};
}

std::optional<float> in_triangle(const std::array<float, 3>& a, const std::array<float, 3>& b,
                                 const std::array<float, 3>& c, float px, float py) {
    // Twice the signed area of the triangle seen from above. Near zero it has no usable interior,
    // and the negated test rejects NaN too.
    const float det = (b[1] - c[1]) * (a[0] - c[0]) + (c[0] - b[0]) * (a[1] - c[1]);
    if (!(std::fabs(det) >= kDegenerate)) return std::nullopt;
    const float l1 = ((b[1] - c[1]) * (px - c[0]) + (c[0] - b[0]) * (py - c[1])) / det;
    const float l2 = ((c[1] - a[1]) * (px - c[0]) + (a[0] - c[0]) * (py - c[1])) / det;
    const float l3 = 1.0f - l1 - l2;
    // The three weights sum to 1. Zero is accepted so that points on edges count as inside, and
    // dividing by the signed area makes either winding work.
    if (l1 < 0 || l2 < 0 || l3 < 0) return std::nullopt;
    return l1 * a[2] + l2 * b[2] + l3 * c[2];
}

// The chunk of a complete tile that the point falls in by the grid alone, when there is one.
const ChunkMesh* fast_path(std::span<const ChunkMesh> chunks, float x, float y) {
    // The direct index assumes 256 chunks stored row by row from the corner of chunk 0; without
    // that corner the callers scan instead.
    if (chunks.size() != 256 || chunks[0].positions.empty()) return nullptr;
    const float a = (chunks[0].positions[0][0] - x) / kChunkSize;
    const float b = (chunks[0].positions[0][1] - y) / kChunkSize;
    // The exclusive upper bound keeps the index at most 15 * 16 + 15 = 255. For example a = 2.5
    // and b = 3.2 pick chunk 35.
    if (!(a >= 0.0f && a < 16.0f && b >= 0.0f && b < 16.0f)) return nullptr;
    return &chunks[to_index(a) * 16 + to_index(b)];
}

bool shadow_bit(const ChunkMesh& c, const Cover& cv) {
    // A covered point without a shadow map, or beyond the end of a short one, counts as unshadowed
    // rather than unknown.
    if (!c.shadow) return false;
    const uint32_t r = std::min(to_index(cv.u * 64.0f), 63u), col = std::min(to_index(cv.v * 64.0f), 63u);
    const size_t i = size_t(r) * 64 + col;
    return i < c.shadow->size() && (*c.shadow)[i] >= 128;
}

}  // namespace

std::optional<float> ChunkMesh::height_at(float x, float y) const {
    const auto cv = covers(*this, x, y);
    if (!cv) return std::nullopt;
    // 145 vertices are nine rows of 9 outer ones interleaved with eight rows of 8 inner ones.
    if (positions.size() == 145) {
        const uint32_t row = cv->cell / 8, col = cv->cell % 8;
        // Each hole bit removes a block of 2 by 2 cells, four blocks to a row: row 5, column 3
        // tests bit 9.
        if (holes & (1u << ((row / 2) * 4 + col / 2))) return std::nullopt;
        // An outer and an inner row together take 17 vertices. Row 1, column 2 has corners 19, 20,
        // 36 and 37 and centre 28; the four triangles fan out from that centre.
        const uint32_t tl = 17 * row + col, tr = tl + 1, bl = tl + 17, br = tl + 18, c = tl + 9;
        const uint32_t tris[4][3] = {{c, tl, bl}, {c, bl, br}, {c, br, tr}, {c, tr, tl}};
        for (const auto& t : tris)
            if (auto h = in_triangle(positions[t[0]], positions[t[1]], positions[t[2]], x, y)) return h;
        return std::nullopt;
    }
    // Any other vertex count searches the index list, ignoring an incomplete last triple and
    // skipping triangles with an index out of range.
    for (size_t i = 0; i + 3 <= indices.size(); i += 3) {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        if (auto h = in_triangle(positions[a], positions[b], positions[c], x, y)) return h;
    }
    return std::nullopt;
}

std::optional<uint32_t> ChunkMesh::area_at(float x, float y) const {
    if (!covers(*this, x, y)) return std::nullopt;
    return area_id;
}

std::optional<bool> ChunkMesh::impassable_at(float x, float y) const {
    if (!covers(*this, x, y)) return std::nullopt;
    return impassable;
}

std::optional<uint32_t> ChunkMesh::ground_effect_at(float x, float y) const {
    const auto cv = covers(*this, x, y);
    if (!cv) return std::nullopt;
    const uint8_t layer = dominant_layer[cv->cell];
    // 0xFFFFFFFF marks a layer without an effect and gives none, as does a layer number past the
    // list.
    if (layer < layer_effects.size() && layer_effects[layer] != 0xFFFFFFFFu) return layer_effects[layer];
    return std::nullopt;
}

std::optional<bool> ChunkMesh::mcsh_shadowed_at(float x, float y) const {
    const auto cv = covers(*this, x, y);
    if (!cv) return std::nullopt;
    return shadow_bit(*this, *cv);
}

std::optional<float> terrain_height_at(std::span<const ChunkMesh> chunks, float x, float y) {
    if (chunks.empty()) return std::nullopt;
    // A hole in the chosen chunk therefore gives none without a scan of the others.
    if (const ChunkMesh* c = fast_path(chunks, x, y)) return c->height_at(x, y);  // final, even when absent
    for (const auto& c : chunks)
        if (auto h = c.height_at(x, y)) return h;
    return std::nullopt;
}

std::optional<uint32_t> area_id_at(std::span<const ChunkMesh> chunks, float x, float y) {
    for (const auto& c : chunks)
        if (auto a = c.area_at(x, y)) return a;
    return std::nullopt;
}

std::optional<bool> impassable_at(std::span<const ChunkMesh> chunks, float x, float y) {
    // The condition tests whether there is an answer, not its value, so a covering chunk that
    // answers false ends the search.
    for (const auto& c : chunks)
        if (auto a = c.impassable_at(x, y)) return a;
    return std::nullopt;
}

std::optional<uint32_t> ground_effect_at(std::span<const ChunkMesh> chunks, float x, float y) {
    // A covering chunk without an effect also gives none, so on a shared edge the neighbour can
    // still answer.
    for (const auto& c : chunks)
        if (auto e = c.ground_effect_at(x, y)) return e;
    return std::nullopt;
}

std::optional<bool> mcsh_shadowed_at(std::span<const ChunkMesh> chunks, float x, float y) {
    if (chunks.empty()) return std::nullopt;
    if (const ChunkMesh* c = fast_path(chunks, x, y)) return c->mcsh_shadowed_at(x, y);
    for (const auto& c : chunks)
        if (auto s = c.mcsh_shadowed_at(x, y)) return s;
    return std::nullopt;
}

}  // namespace quarnel_formats::terrain
