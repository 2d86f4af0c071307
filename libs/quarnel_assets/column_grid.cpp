/*
 * Sorts triangles by their horizontal boxes into a fine grid, an optional coarse grid and a
 * leftover list, and answers a vertical query by merging three ascending runs. ColumnGrid::build
 * runs Level::build over all triangle numbers and, if enough of them spill, once more over the
 * spill. A triangle ends up in exactly one of the three places, so the merge yields no duplicates.
 * ColumnCandidates holds spans into the grid's own vectors, so the grid must outlive it and stay
 * unchanged while it is read.
 */
#include "quarnel_assets/column_grid.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/trace.hpp"
#include "quarnel_assets/switches.hpp"

namespace quarnel_assets::column_grid {

std::atomic<uint64_t> COLUMN_QUERIES{0}, COLUMN_BINNED{0}, COLUMN_COARSE{0}, COLUMN_SPANNING{0};

namespace {

constexpr engine::TraceChannel kColumnCost{quarnel_assets::switches::column_cost, engine::TraceChannel::Test::Present};
// Caps both the triangle count used to choose the cell size and the number of cells in a level.
constexpr uint64_t kMaxCells = 65536;
// Bounds the entries of a level to 32 per triangle; one covering more cells spills to the next
// stage.
constexpr uint64_t kMaxTriangleCells = 32;
constexpr float kMaxFloat = 3.4028235e38f;

// Float to unsigned 32-bit, saturating; NaN gives 0.
uint32_t sat_u32(float v) {
    if (!(v > 0)) return 0;
    // Converting a float of 2^32 or more to uint32_t is undefined, so the limit is tested before
    // the cast.
    if (v >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
    return uint32_t(v);
}

}  // namespace

uint32_t TriangleSource::count() const {
    // Integer division drops an incomplete last triple: 8 indices make 2 triangles.
    if (footprint) return uint32_t(std::min<size_t>(footprint->indices.size() / 3, std::numeric_limits<uint32_t>::max()));
    return uint32_t(std::min<size_t>(triangles.size(), std::numeric_limits<uint32_t>::max()));
}

// The box starts inverted and grows with each point. fmin and fmax skip NaN, so an axis whose
// coordinates are all NaN stays inverted; Level::build sorts such boxes out by their rectangle.
std::optional<std::array<float, 4>> TriangleSource::xy_box(uint32_t t) const {
    std::array<float, 4> box{kMaxFloat, kMaxFloat, -kMaxFloat, -kMaxFloat};
    bool any = false;
    auto add = [&](const Vec3& p) {
        box[0] = std::fmin(box[0], p[0]);
        box[1] = std::fmin(box[1], p[1]);
        box[2] = std::fmax(box[2], p[0]);
        box[3] = std::fmax(box[3], p[1]);
        any = true;
    };
    if (footprint) {
        const uint64_t at = uint64_t(t) * 3;
        for (uint64_t k = at; k < at + 3 && k < footprint->indices.size(); ++k)
            if (const uint16_t i = footprint->indices[k]; i < footprint->vertices.size()) add(footprint->vertices[i]);
    } else if (t < triangles.size()) {
        for (const Vec3& p : triangles[t]) add(p);
    }
    if (!any) return std::nullopt;
    return box;
}

// An extent of 10 with cells of 4 gives ceil(2.5) = 3 cells; an extent of 0 still gives 1.
uint32_t axis_cells(float extent, float cell) { return std::max<uint32_t>(1, sat_u32(std::ceil(extent / cell))); }

std::pair<uint32_t, uint32_t> dims(float extent_x, float extent_y, float cell) {
    return {axis_cells(extent_x, cell), axis_cells(extent_y, cell)};
}

// Binning and lookup share this function with the same origin and inv_cell. It never decreases as
// v grows, so a point inside a triangle's box lands inside the triangle's cell rectangle. With an
// extent of 8 and cells of 4, a point on the far edge floors to 2 and is clamped to cell 1, the
// last.
uint32_t cell_of(float v, float origin, float inv_cell, uint32_t n) {
    const float f = std::floor((v - origin) * inv_cell);
    if (n == 0) return 0;
    return std::min(sat_u32(f), n - 1);
}

// Works in passes: boxes and bounds, cell size, a count per cell, then the entries packed into one
// array. Both the runs and the spill keep the order of `tris`, so the input must be ascending for
// the merge in ColumnCandidates::next to work.
std::optional<std::pair<Level, std::vector<uint32_t>>> Level::build(std::span<const uint32_t> tris,
                                                                     const TriangleSource& source) {
    float min_x = kMaxFloat, min_y = kMaxFloat, max_x = -kMaxFloat, max_y = -kMaxFloat;
    std::vector<std::optional<std::array<float, 4>>> boxes;
    boxes.reserve(tris.size());
    for (uint32_t t : tris) {
        boxes.push_back(source.xy_box(t));
        if (const auto& b = boxes.back()) {
            min_x = std::fmin(min_x, (*b)[0]);
            min_y = std::fmin(min_y, (*b)[1]);
            max_x = std::fmax(max_x, (*b)[2]);
            max_y = std::fmax(max_y, (*b)[3]);
        }
    }
    // With no boxes at all the differences are negative and become 0, which returns none. One zero
    // extent is allowed and gives a single row or column of cells. Finite bounds can still be so
    // far apart that the difference is infinite.
    const float ex = std::max(max_x - min_x, 0.0f), ey = std::max(max_y - min_y, 0.0f);
    if (std::isinf(ex) || std::isnan(ex) || std::isinf(ey) || std::isnan(ey) || (ex == 0 && ey == 0)) return std::nullopt;

    const float n = float(std::clamp<size_t>(tris.size(), 1, kMaxCells));
    // Aims at about one cell per triangle: 40 × 10 units and 100 triangles give sqrt(400 / 100) =
    // 2, hence 20 × 5 cells. The tiny lower bound keeps the area positive when one extent is 0,
    // and cells are at least 0.25 wide.
    float cell = std::max(std::sqrt(std::max(ex * ey, 1.17549435e-38f) / n), 0.25f);
    auto [nx, ny] = dims(ex, ey, cell);
    // In 64 bits: two saturated axes multiply past 32 bits.
    while (uint64_t(nx) * ny > kMaxCells) {
        // A strip of 100000 × 0 units starts at 0.25 with 400000 cells and is doubled three times,
        // to cells of 2 and a count of 50000.
        cell *= 2;
        std::tie(nx, ny) = dims(ex, ey, cell);
    }
    Level level;
    level.origin = {min_x, min_y};
    level.inv_cell = 1.0f / cell;
    level.nx = nx;
    level.ny = ny;
    const uint64_t cells = uint64_t(nx) * ny;

    struct Rect {
        uint32_t x0, y0, x1, y1;
    };
    std::vector<Rect> rects(tris.size());
    // Marks which rectangles are filled in, so the last pass visits the same cells that were
    // counted.
    std::vector<uint8_t> binned(tris.size(), 0);
    std::vector<uint32_t> spill;
    std::vector<uint32_t> counts(cells, 0);
    for (size_t k = 0; k < tris.size(); ++k) {
        if (!boxes[k]) {
            // A triangle without a box is handed on instead of dropped, so it stays a candidate.
            spill.push_back(tris[k]);
            continue;
        }
        const auto& b = *boxes[k];
        Rect r{cell_of(b[0], min_x, level.inv_cell, nx), cell_of(b[1], min_y, level.inv_cell, ny),
               cell_of(b[2], min_x, level.inv_cell, nx), cell_of(b[3], min_y, level.inv_cell, ny)};
        // The corners are inclusive: columns 2 to 5 and rows 1 to 8 make 4 × 8 = 32 cells and
        // stay, one more row makes 36 and spills. The first two tests must come before the
        // unsigned subtraction, which would wrap for an inverted box.
        if (r.x1 < r.x0 || r.y1 < r.y0 || uint64_t(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1) > kMaxTriangleCells) {
            spill.push_back(tris[k]);
            continue;
        }
        rects[k] = r;
        binned[k] = 1;
        for (uint32_t y = r.y0; y <= r.y1; ++y)
            for (uint32_t x = r.x0; x <= r.x1; ++x) ++counts[uint64_t(y) * nx + x];
    }
    // Running sums turn counts into run starts: counts 2, 0, 3 give offsets 0, 2, 2, 5. The extra
    // last offset closes the final run.
    level.offsets.resize(cells + 1);
    uint64_t total = 0;
    for (uint64_t c = 0; c < cells; ++c) {
        level.offsets[c] = uint32_t(total);
        total += counts[c];
    }
    level.offsets[cells] = uint32_t(total);
    level.entries.resize(total);
    // One write position per cell, starting at the run's first slot and moving forward with each
    // entry.
    std::vector<uint32_t> next(level.offsets.begin(), level.offsets.end() - 1);
    for (size_t k = 0; k < tris.size(); ++k) {
        if (!binned[k]) continue;
        const Rect& r = rects[k];
        for (uint32_t y = r.y0; y <= r.y1; ++y)
            for (uint32_t x = r.x0; x <= r.x1; ++x) level.entries[next[uint64_t(y) * nx + x]++] = tris[k];
    }
    return std::pair{std::move(level), std::move(spill)};
}

std::span<const uint32_t> Level::cell(float x, float y) const {
    // A default-made Level has no offsets and yields an empty run.
    if (offsets.size() < 2) return {};
    const uint64_t c = uint64_t(cell_of(y, origin[1], inv_cell, ny)) * nx + cell_of(x, origin[0], inv_cell, nx);
    if (c + 1 >= offsets.size()) return {};
    return std::span(entries).subspan(offsets[c], offsets[c + 1] - offsets[c]);
}

// Merges the three lists by their smallest front: {3, 9}, {5} and {4} come out as 3, 4, 5, 9.
// Taking a value shortens this object's span and leaves the grid untouched.
std::optional<uint32_t> ColumnCandidates::next() {
    int best = -1;
    for (int i = 0; i < 3; ++i)
        if (!lists_[i].empty() && (best < 0 || lists_[i].front() < lists_[best].front())) best = i;
    if (best < 0) return std::nullopt;
    const uint32_t v = lists_[best].front();
    lists_[best] = lists_[best].subspan(1);
    return v;
}

std::optional<ColumnGrid> ColumnGrid::build(uint32_t count, const TriangleSource& source) {
    if (count < 64) return std::nullopt;
    std::vector<uint32_t> all(count);
    for (uint32_t i = 0; i < count; ++i) all[i] = i;
    auto fine = Level::build(all, source);
    if (!fine) return std::nullopt;
    ColumnGrid g;
    g.fine = std::move(fine->first);
    // A short spill is kept as a plain list that each query gets in full; a second grid is tried
    // from 24 triangles on.
    if (fine->second.size() < 24) {
        g.spanning = std::move(fine->second);
        return g;
    }
    // The cell size now follows from the spill alone, so fewer triangles get larger cells: 25 over
    // 40 × 10 units give 4 instead of 2. The entries are still the original triangle numbers.
    auto coarse = Level::build(fine->second, source);
    if (!coarse) {
        g.spanning = std::move(fine->second);
        return g;
    }
    g.coarse = std::move(coarse->first);
    g.spanning = std::move(coarse->second);
    return g;
}

ColumnCandidates ColumnGrid::candidates(float x, float y) const {
    const auto f = fine.cell(x, y);
    const auto c = coarse ? coarse->cell(x, y) : std::span<const uint32_t>{};
    if (column_cost_enabled()) {
        // Relaxed order is enough, because each counter is a separate sum and publishes no other
        // data.
        COLUMN_QUERIES.fetch_add(1, std::memory_order_relaxed);
        COLUMN_BINNED.fetch_add(f.size(), std::memory_order_relaxed);
        COLUMN_COARSE.fetch_add(c.size(), std::memory_order_relaxed);
        COLUMN_SPANNING.fetch_add(spanning.size(), std::memory_order_relaxed);
    }
    return ColumnCandidates(f, c, spanning);
}

// Counts list entries, not triangles: one that overlaps four cells adds four.
uint64_t ColumnGrid::slots() const {
    return fine.entries.size() + spanning.size() + (coarse ? coarse->entries.size() : 0);
}

bool column_cost_enabled() { return kColumnCost.on(); }

}  // namespace quarnel_assets::column_grid
