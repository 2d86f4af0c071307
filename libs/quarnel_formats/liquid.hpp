// The one liquid surface record shared by terrain (MCLQ) and WMO (MLIQ) liquids: a regular vertex
// grid with a mask of wet cells, per-vertex depth and texture coordinates, a triangle list over the
// wet cells and the liquid's kind.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quarnel_adt {
struct MclqChunk;
}

namespace quarnel_formats::liquid {

enum class LiquidKind : uint8_t { Still = 0, Rapids = 1, Ocean = 2, Magma = 3, Slime = 4 };

struct LiquidMesh {
    std::vector<uint8_t> cells;       // (width - 1) x (height - 1), 1 = wet and drawn
    std::vector<uint8_t> bit7_cells;  // 1 where bit 7 of the source's cell flags is set
    std::vector<std::array<float, 3>> positions;  // width x height, row-major, game world
    std::vector<std::array<float, 2>> uvs;
    std::vector<float> depths;  // 0..1
    std::vector<uint32_t> indices;
    uint32_t width = 0;
    uint32_t height = 0;
    std::optional<uint16_t> material;  // WMO material whose colour the surface takes
    LiquidKind kind = LiquidKind::Still;
    uint8_t raw_type = 0;

    // Clears every wet cell the predicate rejects and, when anything changed, rebuilds `indices`
    // from the cells that remain.
    void retain_cells(const std::function<bool(uint32_t)>& keep);
};

// Appends the two triangles of cell (r, c) of a grid `width` vertices wide.
void append_cell_triangles(std::vector<uint32_t>& indices, uint32_t width, uint32_t r, uint32_t c);

// The surface of one MCLQ instance of a terrain chunk whose header position is (p0, p1, ...);
// nothing when no cell holds a usable liquid.
std::optional<LiquidMesh> liquid_from_mclq(const quarnel_adt::MclqChunk& mclq, float p0, float p1);

// The depth divisor of ocean water: QUARNEL_OCEAN_DEPTH_DIV when it is set to a positive number, else
// 255. Worked out on the first call (safe when first calls race) and fixed afterwards; tests reset
// it through the environment seam (engine::env::ScopedEnv, reset_cached).
float ocean_depth_v_divisor();

}  // namespace quarnel_formats::liquid
