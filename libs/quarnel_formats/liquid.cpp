/*
 * Builds a drawable liquid surface from one terrain chunk's 9 x 9 height grid and lets callers
 * trim it afterwards. liquid_from_mclq marks the wet cells and emits their triangles, settles on
 * one liquid type for the whole surface, then fills positions, texture coordinates and depths to
 * suit that type. The wet mask and the triangle list have to agree, so retain_cells regenerates
 * the list whenever it clears a cell.
 */
#include "quarnel_formats/liquid.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/env.hpp"
#include "quarnel_adt/adt.hpp"
#include "quarnel_formats/switches.hpp"
#include "quarnel_formats/terrain/grid_snap.hpp"

namespace quarnel_formats::liquid {

namespace {

constexpr float kStillDepthDivisor = 42.0f;
constexpr float kDefaultOceanDivisor = 255.0f;
constexpr float kLargestHeight = 1e9f;  // 0x4E6E6B28
constexpr float kWaterUvStep = 0.25f;
constexpr float kMagmaUvScale = 3.0f / 256.0f;

bool usable(float h) { return std::isfinite(h) && std::fabs(h) < kLargestHeight; }

// The whole value must parse as a float; leading blanks or trailing text make it unusable.
std::optional<float> parse_f32(const char* text) {
    // strtof skips leading blanks by itself, so they have to be refused before the call.
    if (!text || !*text || std::isspace(static_cast<unsigned char>(*text))) return std::nullopt;
    char* end = nullptr;
    const float v = std::strtof(text, &end);
    if (end == text || *end != '\0') return std::nullopt;
    return v;
}

float read_ocean_divisor() {
    // Text that does not parse, NaN, zero and negative numbers all fall through to the default, so
    // the divisor is above 0.
    if (auto text = quarnel_formats::switches::ocean_depth_div.var())
        if (auto v = parse_f32(text->c_str()); v && *v > 0.0f) return *v;
    return kDefaultOceanDivisor;
}

constinit engine::env::Once<float> ocean_divisor(&read_ocean_divisor);

}  // namespace

float ocean_depth_v_divisor() { return ocean_divisor.get(); }

void append_cell_triangles(std::vector<uint32_t>& indices, uint32_t width, uint32_t r, uint32_t c) {
    // With width 9, cell (1, 2) has tl 11, tr 12, bl 20 and br 21, giving triangles 11, 20, 21 and
    // 11, 21, 12. liquid_from_mclq emits the same corner order, so a rebuilt list keeps its
    // winding.
    const uint32_t tl = r * width + c, tr = tl + 1, bl = tl + width, br = bl + 1;
    indices.insert(indices.end(), {tl, bl, br, tl, br, tr});
}

void LiquidMesh::retain_cells(const std::function<bool(uint32_t)>& keep) {
    bool changed = false;
    for (uint32_t i = 0; i < cells.size(); ++i) {
        if (cells[i] != 0 && !keep(i)) {
            cells[i] = 0;
            changed = true;
        }
    }
    if (!changed) return;
    indices.clear();
    if (width < 2 || height < 2) return;
    for (uint32_t r = 0; r + 1 < height; ++r)
        for (uint32_t c = 0; c + 1 < width; ++c) {
            // A row holds width - 1 cells but width vertices, so the cell index needs its own
            // stride. The product is taken in 64 bits so that it cannot wrap.
            const uint64_t i = uint64_t(r) * (width - 1) + c;
            if (i < cells.size() && cells[i] == 1) append_cell_triangles(indices, width, r, c);
        }
}

std::optional<LiquidMesh> liquid_from_mclq(const quarnel_adt::MclqChunk& q, float p0, float p1) {
    if (q.vertices.size() < 81) return std::nullopt;
    LiquidMesh m;
    m.cells.assign(64, 0);
    m.bit7_cells.assign(64, 0);
    std::array<uint32_t, 16> counts{};
    bool any = false;
    for (uint32_t r = 0; r < 8; ++r) {
        for (uint32_t c = 0; c < 8; ++c) {
            const uint8_t t = q.tiles[r * 8 + c] & 0x0F;
            if (t == 15) continue;
            const uint32_t g = 9 * r + c;
            // A cell is wet only if all four corners are usable, so no triangle touches a vertex
            // whose height is replaced by height_range[0] below.
            if (!usable(q.vertices[g].height()) || !usable(q.vertices[g + 1].height()) ||
                !usable(q.vertices[g + 9].height()) || !usable(q.vertices[g + 10].height()))
                continue;
            ++counts[t];
            any = true;
            m.cells[r * 8 + c] = 1;
            m.indices.insert(m.indices.end(), {g, g + 9, g + 10, g, g + 10, g + 1});
        }
    }
    if (!any) return std::nullopt;
    uint8_t dominant = 0;
    for (uint8_t t = 0; t < 15; ++t)
        if (counts[t] > 0 && counts[t] >= counts[dominant]) dominant = t;  // a tie goes to the higher type
    m.raw_type = dominant;
    float divisor = 0;
    // The low two bits of the winning type set the kind of the whole surface: 4 is still, 5 ocean,
    // 6 magma. A winner of 3, 7 or 11 yields no surface, even if other types had cells.
    switch (dominant & 3) {
        case 0: m.kind = LiquidKind::Still; divisor = kStillDepthDivisor; break;
        case 1: m.kind = LiquidKind::Ocean; divisor = ocean_depth_v_divisor(); break;
        case 2: m.kind = LiquidKind::Magma; break;
        default: return std::nullopt;
    }
    const bool magma = m.kind == LiquidKind::Magma;
    m.positions.resize(81);
    m.uvs.resize(81);
    m.depths.resize(81);
    for (uint32_t j = 0; j < 81; ++j) {
        const uint32_t row = j / 9, col = j % 9;
        const auto& v = q.vertices[j];
        const float h = v.height();
        m.positions[j] = {terrain::snap_to_grid(p0, row), terrain::snap_to_grid(p1, col),
                          usable(h) ? h : q.height_range[0]};
        if (magma) {
            m.uvs[j] = {float(v.s()) * kMagmaUvScale, float(v.t()) * kMagmaUvScale};
            m.depths[j] = 0;
        } else {
            m.uvs[j] = {float(col) * kWaterUvStep, float(row) * kWaterUvStep};
            // A still depth of 21 gives 21 / 42 = 0.5, and 84 is clamped to 1. Magma, whose
            // divisor stays 0, never gets here.
            m.depths[j] = std::clamp(float(v.depth()) / divisor, 0.0f, 1.0f);
        }
    }
    m.width = m.height = 9;
    return m;
}

}  // namespace quarnel_formats::liquid
