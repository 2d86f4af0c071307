// Column grids: for one WMO group's unit-collision or floor triangles, a 2-D grid over the
// horizontal plane (the group's own x and y) whose cells list the triangles whose horizontal box
// overlaps them, so that a vertical query ("what can lie below this point?") tests a small
// superset in ascending triangle order instead of every triangle. Triangles too large for the
// fine level go to a coarse level or to a spanning list. Groups of fewer than 64 triangles get no
// grid; their callers scan them in full.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "quarnel_formats/models/wmo/group_floors.hpp"

namespace quarnel_assets::column_grid {

using Vec3 = std::array<float, 3>;
using Triangle = std::array<Vec3, 3>;

// The triangles of one group: a list of triangles, or floor triangles as index triples over a
// vertex list (an index that names no vertex is left out of every box).
struct TriangleSource {
    std::span<const Triangle> triangles;
    const quarnel_formats::models::wmo::group::FootprintTris* footprint = nullptr;

    [[nodiscard]] uint32_t count() const;
    // The triangle's (min x, min y, max x, max y); none when it names no vertex.
    [[nodiscard]] std::optional<std::array<float, 4>> xy_box(uint32_t t) const;
};

// Cells along one axis: max(1, ceil(extent / cell)), saturating.
uint32_t axis_cells(float extent, float cell);
std::pair<uint32_t, uint32_t> dims(float extent_x, float extent_y, float cell);
// ⌊(v − origin)·inv_cell⌋ clamped into 0 … n−1 (NaN gives 0).
uint32_t cell_of(float v, float origin, float inv_cell, uint32_t n);

struct Level {
    std::vector<uint32_t> offsets;  // one per cell plus one
    std::vector<uint32_t> entries;
    std::array<float, 2> origin{};
    float inv_cell = 1;
    uint32_t nx = 1, ny = 1;

    // The level over the listed triangles and the triangles it could not hold (their rectangle
    // covers more than 32 cells, or they name no vertex); none for an empty or unbounded box.
    static std::optional<std::pair<Level, std::vector<uint32_t>>> build(std::span<const uint32_t> triangles,
                                                                         const TriangleSource& source);
    // The run of the cell holding (x, y), clamped into the grid.
    [[nodiscard]] std::span<const uint32_t> cell(float x, float y) const;
};

class ColumnCandidates {
public:
    ColumnCandidates(std::span<const uint32_t> fine, std::span<const uint32_t> coarse, std::span<const uint32_t> spanning)
        : lists_{fine, coarse, spanning} {}
    // The next triangle in ascending order, or none at the end.
    std::optional<uint32_t> next();

private:
    std::array<std::span<const uint32_t>, 3> lists_;
};

struct ColumnGrid {
    Level fine;
    std::vector<uint32_t> spanning;
    std::optional<Level> coarse;

    static std::optional<ColumnGrid> build(uint32_t count, const TriangleSource& source);
    [[nodiscard]] ColumnCandidates candidates(float x, float y) const;
    [[nodiscard]] uint64_t slots() const;
};

// Diagnostics, kept only while QUARNEL_COLUMN_COST exists (any value). The reader takes each counter
// with an exchange to 0.
bool column_cost_enabled();
extern std::atomic<uint64_t> COLUMN_QUERIES, COLUMN_BINNED, COLUMN_COARSE, COLUMN_SPANNING;

}  // namespace quarnel_assets::column_grid
