// Column grids: when a group gets one, cell sizes and counts for boxes of every shape, the 32-cell
// rule, spill into coarse levels and spanning lists, queries in ascending order, the cost
// counters, and the boxes of collision and floor triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/env.hpp"
#include "quarnel_assets/column_grid.hpp"
#include "quarnel_assets/wmo/grids.hpp"

namespace {

using namespace quarnel_assets::column_grid;
using quarnel_assets::wmo::Box;

// n small triangles spread evenly over a w × h box (one per grid point of a near-square lattice).
std::vector<Triangle> spread(uint32_t n, float w, float h, float size = 0.01f) {
    std::vector<Triangle> out;
    const uint32_t side = uint32_t(std::ceil(std::sqrt(double(n))));
    for (uint32_t i = 0; i < n; ++i) {
        const float x = w * float(i % side) / float(std::max(1u, side - 1)), y = h * float(i / side) / float(std::max(1u, side - 1));
        out.push_back({Vec3{x, y, 0}, Vec3{std::min(w, x + size), y, 0}, Vec3{x, std::min(h, y + size), 1}});
    }
    // Pin the box corners exactly.
    out.front()[0] = {0, 0, 0};
    out.back()[1] = {w, h, 0};
    return out;
}

std::optional<ColumnGrid> grid_of(const std::vector<Triangle>& t) {
    TriangleSource src{t, nullptr};
    return ColumnGrid::build(src.count(), src);
}

std::vector<uint32_t> all_of(ColumnCandidates c) {
    std::vector<uint32_t> out;
    while (auto v = c.next()) out.push_back(*v);
    return out;
}

TEST(ColumnGrid, SizesByBoxShape) {
    EXPECT_FALSE(grid_of(spread(63, 10, 10)));
    EXPECT_TRUE(grid_of(spread(64, 10, 10)));
    struct Case {
        uint32_t n;
        float w, h;
        uint32_t nx, ny;
    };
    for (const Case c : {Case{10000, 100, 100, 100, 100}, {100, 1000, 1000, 10, 10}, {1000, 0.1f, 0.1f, 1, 1},
                         {65536, 10000, 10, 4048, 5}}) {
        auto g = grid_of(spread(c.n, c.w, c.h));
        ASSERT_TRUE(g) << c.n;
        EXPECT_EQ(g->fine.nx, c.nx) << c.n << " " << c.w;
        EXPECT_EQ(g->fine.ny, c.ny) << c.n << " " << c.w;
    }
    // All at one point: nothing to bin. On one vertical wall (no y extent): one row.
    std::vector<Triangle> point(64, Triangle{Vec3{1, 1, 0}, Vec3{1, 1, 1}, Vec3{1, 1, 2}});
    EXPECT_FALSE(grid_of(point));
    std::vector<Triangle> wall;
    for (int i = 0; i < 64; ++i) wall.push_back({Vec3{float(i), 5, 0}, Vec3{float(i) + 1, 5, 0}, Vec3{float(i), 5, 3}});
    auto w = grid_of(wall);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->fine.ny, 1u);
    EXPECT_EQ(dims(10, 0, 1), (std::pair<uint32_t, uint32_t>{10, 1}));
    EXPECT_EQ(cell_of(-5, 0, 1, 10), 0u);
    EXPECT_EQ(cell_of(50, 0, 1, 10), 9u);
    EXPECT_EQ(cell_of(NAN, 0, 1, 10), 0u);
    EXPECT_EQ(axis_cells(1e30f, 1e-30f), 4294967295u);
}

TEST(ColumnGrid, ThirtyTwoCellRuleSpillsAndEveryTriangleIsHeldOnce) {
    // Unit triangles over 0..100 × 0..100 plus rectangles of many sizes: each triangle is binned in
    // exactly the cells of its rectangle when that has at most 32 cells, else held elsewhere.
    auto t = spread(200, 100, 100, 1);
    for (int w = 1; w <= 12; ++w)
        for (int h = 1; h <= 12; h += 3) t.push_back({Vec3{10, 10, 0}, Vec3{10 + 7.0f * w, 10, 0}, Vec3{10, 10 + 7.0f * h, 0}});
    auto g = grid_of(t);
    ASSERT_TRUE(g);
    const Level& f = g->fine;
    std::set<uint32_t> elsewhere(g->spanning.begin(), g->spanning.end());
    if (g->coarse) elsewhere.insert(g->coarse->entries.begin(), g->coarse->entries.end());
    size_t binned_big = 0, spilled = 0;
    for (uint32_t i = 0; i < t.size(); ++i) {
        const auto box = *TriangleSource{t, nullptr}.xy_box(i);
        const uint32_t x0 = cell_of(box[0], f.origin[0], f.inv_cell, f.nx), x1 = cell_of(box[2], f.origin[0], f.inv_cell, f.nx);
        const uint32_t y0 = cell_of(box[1], f.origin[1], f.inv_cell, f.ny), y1 = cell_of(box[3], f.origin[1], f.inv_cell, f.ny);
        const uint64_t cells = uint64_t(x1 - x0 + 1) * (y1 - y0 + 1);
        size_t runs_holding = 0;
        for (uint64_t c = 0; c + 1 < f.offsets.size(); ++c)
            for (uint32_t k = f.offsets[c]; k < f.offsets[c + 1]; ++k) runs_holding += f.entries[k] == i;
        if (cells > 32) {
            EXPECT_EQ(runs_holding, 0u) << i;
            EXPECT_TRUE(elsewhere.count(i)) << i;
            ++spilled;
        } else {
            EXPECT_EQ(runs_holding, cells) << i;
            EXPECT_FALSE(elsewhere.count(i)) << i;
            binned_big += cells > 4;
        }
    }
    EXPECT_GT(spilled, 10u);
    EXPECT_GT(binned_big, 5u);
    EXPECT_EQ(g->slots(), g->fine.entries.size() + g->spanning.size() + (g->coarse ? g->coarse->entries.size() : 0));
    // 23 spilled triangles make no coarse level; 24 try one.
    for (uint32_t spilled : {23u, 24u}) {
        auto base = spread(400, 100, 100, 0.5f);
        for (uint32_t i = 0; i < spilled; ++i) base.push_back({Vec3{0, float(i), 0}, Vec3{100, float(i), 0}, Vec3{0, 100, 0}});
        auto gg = grid_of(base);
        ASSERT_TRUE(gg);
        EXPECT_EQ(gg->coarse.has_value(), spilled == 24) << spilled;
        if (!gg->coarse) {
            EXPECT_EQ(gg->spanning.size(), spilled);
        }
    }
}

TEST(ColumnGrid, QueriesMergeInAscendingOrderAndCountWhenAsked) {
    const uint32_t fine[] = {3, 9}, coarse[] = {5}, spanning[] = {1, 12};
    EXPECT_EQ(all_of(ColumnCandidates(fine, coarse, spanning)), (std::vector<uint32_t>{1, 3, 5, 9, 12}));
    auto g = grid_of(spread(100, 100, 100, 1));
    ASSERT_TRUE(g);
    // Outside the box: the nearest border cell.
    EXPECT_EQ(all_of(g->candidates(-50, -50)), all_of(g->candidates(0.5f, 0.5f)));
    const auto here = all_of(g->candidates(55, 55));
    EXPECT_TRUE(std::is_sorted(here.begin(), here.end()));
    {
        engine::env::ScopedEnv env({{"QUARNEL_COLUMN_COST", ""}});
        COLUMN_QUERIES.exchange(0);
        (void)g->candidates(1, 1);
        (void)g->candidates(2, 2);
        EXPECT_EQ(COLUMN_QUERIES.exchange(0), 2u);
    }
    engine::env::ScopedEnv none({});
    (void)g->candidates(1, 1);
    EXPECT_EQ(COLUMN_QUERIES.load(), 0u);
}

TEST(ColumnGrid, BoxesOfCollisionAndFloorTriangles) {
    const std::vector<std::vector<Triangle>> groups{{{Vec3{0, 0, 0}, Vec3{1, 2, 3}, Vec3{-1, 0, 0}}}, {}, {{Vec3{5, 5, 5}, Vec3{6, 6, 6}, Vec3{5, 6, 5}}}};
    auto [boxes, all] = quarnel_assets::wmo::collision_tri_bounds(groups);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], (Box{{-1, 0, 0}, {1, 2, 3}}));
    EXPECT_FALSE(boxes[1]);
    EXPECT_EQ(all, (Box{{-1, 0, 0}, {6, 6, 6}}));
    EXPECT_FALSE(quarnel_assets::wmo::collision_tri_bounds({{}, {}}).second);

    quarnel_assets::wmo::FootprintTris f;
    f.vertices = {{0, 0, 0}, {4, 0, 1}, {0, 4, 2}};
    f.vertices[2] = {0, 0, 0};
    f.vertices.push_back({0, 4, 2});
    f.indices = {0, 1, 2, 3, 9};  // the trailing partial triple still counts; index 9 names nothing
    auto fb = quarnel_assets::wmo::footprint_tri_bounds({f, std::nullopt});
    EXPECT_EQ(fb[0], (Box{{0, 0, 0}, {4, 4, 2}}));
    EXPECT_FALSE(fb[1]);
    quarnel_assets::wmo::FootprintTris bad;
    bad.vertices = {{0, 0, 0}};
    bad.indices = {5, 6, 7};
    EXPECT_FALSE(quarnel_assets::wmo::footprint_tri_bounds({bad})[0]);
    // A floor grid over index triples; triangles naming no vertex are kept out of every cell.
    quarnel_assets::wmo::FootprintTris floor;
    for (int i = 0; i < 80; ++i) {
        const auto b = uint16_t(floor.vertices.size());
        floor.vertices.push_back({float(i), 0, 0});
        floor.vertices.push_back({float(i) + 1, 0, 0});
        floor.vertices.push_back({float(i), 1, 0});
        floor.indices.insert(floor.indices.end(), {b, uint16_t(b + 1), uint16_t(b + 2)});
    }
    floor.indices.insert(floor.indices.end(), {900, 901, 902});
    auto grids = quarnel_assets::wmo::footprint_tri_grids({floor, std::nullopt});
    ASSERT_TRUE(grids[0]);
    EXPECT_FALSE(grids[1]);
    EXPECT_EQ(grids[0]->spanning, (std::vector<uint32_t>{80}));
}

}  // namespace
