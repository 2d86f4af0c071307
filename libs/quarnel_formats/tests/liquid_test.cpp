/*
 * Builds small MCLQ chunks in memory and checks the mesh made from them: which cells survive,
 * which kind is chosen, and how positions, texture coordinates, depths and indices come out. A
 * chunk is a 9 by 9 vertex grid around 8 by 8 tiles, so vertex v sits at row v / 9, column v % 9,
 * and cell c at row c / 8, column c % 8. The ocean divisor is process-wide state, read once and
 * kept, so the tests that depend on it install their own environment source first.
 */
#include "quarnel_formats/liquid.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <thread>

#include "engine/core/env.hpp"
#include "quarnel_adt/adt.hpp"
#include "tests/fixtures/chunk_writer.hpp"

namespace {

using quarnel_formats::liquid::liquid_from_mclq;
using quarnel_formats::liquid::LiquidKind;
using quarnel_formats::liquid::LiquidMesh;

// Serialises through the fixture and copies the pieces back out, so the raw vertex bytes have the
// stored layout. The 8-byte height range comes first, then 81 vertices of 8 bytes (648), which
// puts the tiles at offset 656.
quarnel_adt::MclqChunk instance(const std::array<uint8_t, 64>& tiles, uint8_t depth = 0, float height = 5) {
    std::array<quarnel_fixtures::MclqVertex, 81> v;
    for (auto& x : v) x = quarnel_fixtures::water_vertex(depth, height);
    auto bytes = quarnel_fixtures::mclq_instance(v, tiles, -7, 9);
    quarnel_adt::MclqChunk q;
    q.height_range = {-7, 9};
    q.vertices.resize(81);
    for (size_t i = 0; i < 81; ++i) std::copy_n(bytes.begin() + 8 + 8 * i, 8, q.vertices[i].raw.begin());
    std::copy_n(bytes.begin() + 656, 64, q.tiles.begin());
    return q;
}

// The height is the float in bytes 4 to 7 of a vertex; the four bytes before it stay as they were.
void set_height(quarnel_adt::MclqChunk& q, size_t vertex, float h) {
    std::memcpy(q.vertices[vertex].raw.data() + 4, &h, 4);
}

std::array<uint8_t, 64> filled(uint8_t t) {
    std::array<uint8_t, 64> a;
    a.fill(t);
    return a;
}


TEST(LiquidFromMclq, NoUsableCellGivesNoSurface) {
    EXPECT_FALSE(liquid_from_mclq(instance(filled(0x0F)), 0, 0));
    auto q = instance(filled(0));
    // One vertex short of the 81 a 9 by 9 grid needs, so the chunk is refused although its tiles
    // are all usable.
    q.vertices.resize(80);
    EXPECT_FALSE(liquid_from_mclq(q, 0, 0));
    for (uint8_t t : {3, 7, 11}) EXPECT_FALSE(liquid_from_mclq(instance(filled(t)), 0, 0)) << int(t);
}

TEST(LiquidFromMclq, DominantTypeChoosesKindWithTiesToTheHigherType) {
    // Ties go to the higher type: 30 cells of 0 against 30 of 4 give 4. Tiles of 0x0F have no
    // vote, so 10 cells of type 1 win over 49 of those. The runs of a case must add up to 64,
    // because the fill loop doesn't check its index.
    struct Case { std::vector<std::pair<int, uint8_t>> runs; uint8_t raw; LiquidKind kind; } cases[] = {
        {{{30, 0}, {30, 4}, {4, 0x0F}}, 4, LiquidKind::Still},
        {{{10, 1}, {5, 0}, {49, 0x0F}}, 1, LiquidKind::Ocean},
        {{{1, 2}, {63, 0x0F}}, 2, LiquidKind::Magma},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        std::array<uint8_t, 64> tiles{};
        size_t i = 0;
        for (auto [n, t] : cases[k].runs)
            for (int j = 0; j < n; ++j) tiles[i++] = t;
        auto m = liquid_from_mclq(instance(tiles), 0, 0);
        ASSERT_TRUE(m) << k;
        EXPECT_EQ(m->raw_type, cases[k].raw) << k;
        EXPECT_EQ(m->kind, cases[k].kind) << k;
    }
    std::array<uint8_t, 64> tiles = filled(0x0F);
    // Type 3 leads by two cells to one and has no kind, so the chunk gives no mesh at all.
    tiles[0] = tiles[1] = 3;
    tiles[2] = 6;
    EXPECT_FALSE(liquid_from_mclq(instance(tiles), 0, 0));
}

TEST(LiquidFromMclq, UnusableHeightsDropCellsAndFallBackToTheRange) {
    auto q = instance(filled(0));
    set_height(q, 0, std::numeric_limits<float>::infinity());  // corner of cell 0 only
    // Finite but far too large, so a height is judged by its size as well as by being finite.
    // Vertex 40 is row 4, column 4, an inner vertex, and therefore takes four cells with it.
    set_height(q, 40, 2e9f);                                   // corner of cells 27, 28, 35, 36
    auto m = liquid_from_mclq(q, 0, 0);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->cells[0], 0);
    EXPECT_EQ(m->cells[1], 1);
    for (int c : {27, 28, 35, 36}) EXPECT_EQ(m->cells[c], 0) << c;
    // Five cells are gone, one from vertex 0 and four from vertex 40, leaving 59 * 6 = 354
    // indices. The bad vertices stay in the grid at -7, the low end of the height range, so vertex
    // numbering doesn't shift.
    EXPECT_EQ(m->indices.size(), (64u - 5) * 6);
    EXPECT_EQ(m->positions[0][2], -7.0f);
    EXPECT_EQ(m->positions[40][2], -7.0f);
    EXPECT_EQ(m->positions[1][2], 5.0f);
    EXPECT_EQ(m->width, 9u);
    EXPECT_EQ(m->height, 9u);
    EXPECT_EQ(m->bit7_cells, std::vector<uint8_t>(64, 0));
    EXPECT_FALSE(m->material);
    // The first cell's triangles are (TL, BL, BR) and (TL, BR, TR) of its grid position.
    EXPECT_EQ(std::vector<uint32_t>(m->indices.begin(), m->indices.begin() + 6),
              (std::vector<uint32_t>{1, 10, 11, 1, 11, 2}));
}

TEST(LiquidFromMclq, VerticesSnapToTheTerrainGridWithWaterUvs) {
    // 1000.0001f is a different float from 1000.0f, so the exact comparison below fails unless the
    // origin is snapped.
    auto m = liquid_from_mclq(instance(filled(0), 84), 1000.0001f, 2000.0f);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->positions[0][0], 1000.0f);
    EXPECT_EQ(m->positions[0][1], 2000.0f);
    // Vertex 9 starts the second row: going down one row lowers x by one cell size. Vertex 10 is
    // one row and one column in, and its 0.25 in both directions means a texture repeats every
    // four cells.
    EXPECT_FLOAT_EQ(m->positions[9][0], 1000.0f - 4.1666665f);
    EXPECT_EQ(m->uvs[10], (std::array<float, 2>{0.25f, 0.25f}));
    EXPECT_EQ(m->depths[0], 1.0f);  // 84 / 42 clamped
}

TEST(LiquidFromMclq, MagmaUsesItsTextureCoordinatesAndNoDepth) {
    std::array<quarnel_fixtures::MclqVertex, 81> v;
    // The vertices are built here because instance() can write only water vertices. They are all
    // alike, so any index can be checked; a stored coordinate of 256 comes out as 3.0.
    for (auto& x : v) x = quarnel_fixtures::magma_vertex(256, 0, 1);
    auto bytes = quarnel_fixtures::mclq_instance(v, filled(2), 0, 0);
    quarnel_adt::MclqChunk q;
    q.vertices.resize(81);
    for (size_t i = 0; i < 81; ++i) std::copy_n(bytes.begin() + 8 + 8 * i, 8, q.vertices[i].raw.begin());
    q.tiles = filled(2);
    auto m = liquid_from_mclq(q, 0, 0);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kind, LiquidKind::Magma);
    EXPECT_EQ(m->uvs[5], (std::array<float, 2>{3.0f, 0.0f}));
    EXPECT_EQ(m->depths[5], 0.0f);
}

TEST(OceanDivisor, DefaultsTo255AndIgnoresUnusableValues) {
    {
        engine::env::ScopedEnv env({});
        EXPECT_EQ(quarnel_formats::liquid::ocean_depth_v_divisor(), 255.0f);
    }
    // The whole text must be a positive number: a trailing letter or a leading space is enough to
    // bring back 255.
    struct Case { const char* value; float want; } cases[] = {
        {"0", 255.0f}, {"-3", 255.0f}, {"deep", 255.0f}, {"12x", 255.0f}, {"NaN", 255.0f}, {" 5", 255.0f},
        {"\xff", 255.0f}, {"51", 51.0f}, {"127.5", 127.5f},
    };
    for (const auto& c : cases) {
        // A new source on each pass makes the divisor be read again; otherwise the first value
        // would stand for the whole loop.
        engine::env::ScopedEnv env({{"QUARNEL_OCEAN_DEPTH_DIV", c.value}});
        EXPECT_EQ(quarnel_formats::liquid::ocean_depth_v_divisor(), c.want) << c.value;
    }
}

TEST(OceanDivisor, ReadOncePerProcessEvenUnderRacingFirstCalls) {
    // Atomic because the lookup may run on any of the threads below. Other variable names are
    // answered before the counter, so they don't disturb it.
    std::atomic<int> lookups{0};
    std::string value = "100";
    engine::env::override_source({[&](std::string_view name) -> std::optional<std::string> {
                                      if (name != "QUARNEL_OCEAN_DEPTH_DIV") return std::nullopt;
                                      ++lookups;
                                      return value;
                                  },
                                  {}});
    // Sized before the threads start, so each one writes its own element and nothing reallocates.
    // The jthreads join when the inner scope closes, which must happen before the values are read.
    std::vector<float> seen(8);
    {
        std::vector<std::jthread> threads;
        for (size_t i = 0; i < seen.size(); ++i)
            threads.emplace_back([&seen, i] { seen[i] = quarnel_formats::liquid::ocean_depth_v_divisor(); });
    }
    for (float s : seen) EXPECT_EQ(s, 100.0f);
    value = "7";  // changed behind the seam's back: the stored value stands
    EXPECT_EQ(quarnel_formats::liquid::ocean_depth_v_divisor(), 100.0f);
    EXPECT_EQ(lookups.load(), 1);
    // The source holds references to this test's locals, so it has to be removed before they go
    // out of scope.
    engine::env::reset_source();
}

TEST(OceanDivisor, OceanDepthsDivideByIt) {
    // Pins the default of 255 whatever the real environment holds. A depth of 51 then gives 51 /
    // 255 = 0.2, where the 42 used for type 0 would clamp to 1.
    engine::env::ScopedEnv env({});
    EXPECT_EQ(liquid_from_mclq(instance(filled(1), 255), 0, 0)->depths[0], 1.0f);
    EXPECT_FLOAT_EQ(liquid_from_mclq(instance(filled(1), 51), 0, 0)->depths[0], 0.2f);
}

TEST(RetainCells, RebuildsIndicesOnlyWhenCellsChange) {
    auto m = *liquid_from_mclq(instance(filled(0)), 0, 0);
    m.indices.push_back(12345);  // a marker: untouched unless rebuilt
    m.retain_cells([](uint32_t) { return true; });
    EXPECT_EQ(m.indices.back(), 12345u);
    // Dropping cell 0 forces a rebuild from the cells: 63 * 6 = 378 indices, with the marker gone
    // and cell 1 now first.
    m.retain_cells([](uint32_t i) { return i != 0; });
    EXPECT_EQ(m.cells[0], 0);
    EXPECT_EQ(m.indices.size(), 378u);
    EXPECT_EQ(std::vector<uint32_t>(m.indices.begin(), m.indices.begin() + 6),
              (std::vector<uint32_t>{1, 10, 11, 1, 11, 2}));
    // A grid one vertex wide has zero cells per row, a count no cell number can be divided by.
    // Dropping its single cell must still clear the indices.
    LiquidMesh degenerate;
    degenerate.cells = {1};
    degenerate.indices = {0, 1, 2};
    degenerate.width = 1;
    degenerate.retain_cells([](uint32_t) { return false; });
    EXPECT_TRUE(degenerate.indices.empty());
}

}  // namespace
