/*
 * Checks the reader for coarse map heights: loading by map name, parsing, height lookup, mesh
 * building and tile selection. A file holds a table of 64 x 64 offsets, and a tile it points to
 * has 17 x 17 outer heights followed by 16 x 16 cell centres. Tiles are keyed as row * 64 + column
 * in the test data but addressed as (column, row) in the calls. Parsing comes first, since the
 * other operations work on the parsed result.
 */
#include "quarnel_formats/wdl.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "tests/fixtures/alloc_budget.hpp"
#include "tests/fixtures/chunk_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::ByteVec;
using quarnel_fixtures::WdlTile;
using quarnel_formats::wdl::WdlFile;

constexpr float kMapOrigin = 17066.666015625f;
constexpr float kChunk = 33.33333206176758f;

WdlTile sample_tile() {
    WdlTile t;
    // Outer heights equal their own index and inner ones start at 1000, so a wrong index or a
    // mix-up of the two grids shows in the value.
    for (size_t i = 0; i < t.outer.size(); ++i) t.outer[i] = int16_t(i);
    for (size_t i = 0; i < t.inner.size(); ++i) t.inner[i] = int16_t(1000 + i);
    return t;
}

// Game-world coordinates of a grid point of tile (column, row): gx, gy in chunk units within it.
std::pair<float, float> at(uint32_t column, uint32_t row, double gx, double gy) {
    // A tile spans 16 chunks per side. gx runs down the rows and lowers x, gy runs along the
    // columns and lowers y. The sum is done in double and rounded once.
    return {float(17066.666015625 - (row * 16 + gx) * 33.33333206176758),
            float(17066.666015625 - (column * 16 + gy) * 33.33333206176758)};
}

TEST(WdlFile, LoadsThroughTheChainWithPathContexts) {
    // Key 5 * 64 + 7 is row 5, column 7, hence tile(7, 5) below.
    quarnel_fixtures::MemoryChain chain({{"World\\Maps\\Azeroth\\Azeroth.wdl", quarnel_fixtures::wdl_file({{5 * 64 + 7, sample_tile()}})},
                                 {"World\\Maps\\Old\\Old.wdl", quarnel_fixtures::wdl_file({}, 17)}});
    auto wdl = WdlFile::load(chain.chain(), "Azeroth");
    ASSERT_TRUE(wdl) << wdl.error().to_string();
    EXPECT_EQ(wdl->present_count(), 1u);
    ASSERT_TRUE(wdl->tile(7, 5));
    EXPECT_EQ(wdl->tile(7, 5)->outer[288], 288);
    EXPECT_EQ(wdl->tile(7, 5)->inner[0], 1000);
    auto old = WdlFile::load(chain.chain(), "Old");
    ASSERT_FALSE(old);
    EXPECT_EQ(old.error().to_string(), "parsing World\\Maps\\Old\\Old.wdl: unexpected WDL version 17 (expected 18)");
    auto missing = WdlFile::load(chain.chain(), "Nowhere");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "reading World\\Maps\\Nowhere\\Nowhere.wdl");
}

TEST(WdlFile, ParseErrors) {
    auto good = quarnel_fixtures::wdl_file({{0, sample_tile()}});
    // The version chunk takes 8 header bytes and 4 data bytes, so MAOF starts at 12; its header
    // and 4096 four-byte offsets put the first MARE at 16404, the offset quoted in one of the
    // messages.
    const size_t maof = 12, mare = maof + 8 + 16384;
    auto patched = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        // Patches a fresh copy, so the cases stay independent. The patched range must lie within
        // the file.
        ByteVec b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + std::ptrdiff_t(at));
        return b;
    };
    ByteVec short_maof = quarnel_fixtures::concat({quarnel_fixtures::chunk("MVER", ByteVec{18, 0, 0, 0}),
                                           quarnel_fixtures::chunk("MAOF", ByteVec(8192, 0))});
    // Tags are stored reversed, so the bytes O, H, A, M are reported as 77, 65, 72, 79. The size
    // bytes 0x41, 0x04 are little-endian 1089, one less than the 545 two-byte heights need.
    struct Case { const char* what; ByteVec bytes; const char* message; } cases[] = {
        {"7 bytes", ByteVec(7, 0), "failed to fill whole buffer"},
        {"MAOF first", quarnel_fixtures::chunk("MAOF", ByteVec(16384, 0)), "expected MVER first, got [77, 65, 79, 70]"},
        {"no version", quarnel_fixtures::chunk("MVER", ByteVec{}), "failed to fill whole buffer"},
        {"no MAOF", quarnel_fixtures::chunk("MVER", ByteVec{18, 0, 0, 0}), "failed to fill whole buffer"},
        {"MAOF 8192", short_maof, "MAOF is 8192 B, expected 16384 (4096 u32)"},
        {"MAOF cut", ByteVec(good.begin(), good.begin() + std::ptrdiff_t(mare - 1)), "failed to fill whole buffer"},
        {"points at MAHO", patched(mare, {'O', 'H', 'A', 'M'}),
         "MAOF[0] offset 16404 points at [77, 65, 72, 79], expected MARE"},
        {"MARE 1089", patched(mare + 4, {0x41, 0x04}), "MARE[0] is 1089 B, expected \u2265 1090"},
        {"MARE cut", ByteVec(good.begin(), good.end() - 1), "failed to fill whole buffer"},
        {"offset past the end", patched(maof + 8, {0xFF, 0xFF, 0xFF, 0x7F}), "failed to fill whole buffer"},
    };
    for (const auto& c : cases) {
        auto r = WdlFile::parse(c.bytes);
        ASSERT_FALSE(r) << c.what;
        EXPECT_EQ(r.error().to_string(), c.message) << c.what;
    }
    EXPECT_TRUE(WdlFile::parse(patched(mare + 4, {0x44, 0x04})));  // 1092 is fine
    // Chunks between MVER and MAOF are skipped.
    auto with_extra = quarnel_fixtures::concat({quarnel_fixtures::chunk("MVER", ByteVec{18, 0, 0, 0}), quarnel_fixtures::chunk("MWMO", ByteVec(5, 1)),
                                        quarnel_fixtures::chunk("MAOF", ByteVec(16384, 0))});
    // The offset table is all zeros here, which means no tiles and is a valid file.
    EXPECT_TRUE(WdlFile::parse(with_extra));
}

TEST(WdlFile, HeightInterpolatesPlanarOverTheFourTriangles) {
    WdlTile t{};
    t.outer[0] = 10;   // TL of cell (0, 0)
    t.outer[1] = 30;   // TR
    t.outer[17] = 50;  // BL
    t.outer[18] = 70;  // BR
    t.inner[0] = 100;  // centre
    // The four corners and the centre of one cell are set and the rest is 0. Blending the corners
    // alone would give 40 in the middle, so the expected 100 proves that the centre height is
    // used.
    auto wdl = *WdlFile::parse(quarnel_fixtures::wdl_file({{3 * 64 + 2, t}}));
    auto h = [&](double gx, double gy) {
        auto [x, y] = at(2, 3, gx, gy);
        return wdl.height_at(x, y);
    };
    // Single-precision world positions land within a few thousandths of a chunk of the wanted point.
    EXPECT_NEAR(*h(0.001, 0.001), 10, 0.2);
    EXPECT_NEAR(*h(0.5, 0.5), 100, 0.2);
    EXPECT_NEAR(*h(0.001, 0.5), 20, 0.2);   // top edge midpoint: mean of TL and TR
    EXPECT_NEAR(*h(0.999, 0.5), 60, 0.2);   // bottom edge midpoint
    EXPECT_NEAR(*h(0.5, 0.25), 65, 0.2);    // left triangle: halfway from the TL-BL edge midpoint to the centre
    EXPECT_NEAR(*h(0.25, 0.5), 60, 0.2);    // top triangle: halfway from the top edge midpoint to the centre
    EXPECT_FALSE(wdl.height_at(at(3, 3, 0, 0).first, at(3, 3, 0, 0).second));
    // One past the last chunk, since 64 tiles of 16 chunks are numbered 0 to 1023.
    EXPECT_FALSE(wdl.height_at(-17066.666015625f, 0));  // gx = 1024
    EXPECT_FALSE(wdl.height_at(std::numeric_limits<float>::quiet_NaN(), 0));
}

TEST(WdlFile, TileMeshPositionsAndIndices) {
    auto wdl = *WdlFile::parse(quarnel_fixtures::wdl_file({{9 * 64 + 4, sample_tile()}}));
    // Column 64 is outside the grid, whereas (0, 0) is inside it but has no tile in this file.
    EXPECT_FALSE(wdl.tile_mesh(64, 0));
    EXPECT_FALSE(wdl.tile_mesh(0, 0));
    auto m = wdl.tile_mesh(4, 9);
    ASSERT_TRUE(m);
    // 289 outer points come first and 256 centres follow, so the first centre is vertex 289. Each
    // of the 256 cells has four triangles, giving 3072 indices.
    ASSERT_EQ(m->positions.size(), 545u);
    ASSERT_EQ(m->indices.size(), 3072u);
    EXPECT_EQ(m->positions[0], (std::array<float, 3>{float(17066.666015625 - 9 * 16 * 33.33333206176758),
                                                      float(17066.666015625 - 4 * 16 * 33.33333206176758), 0.0f}));
    EXPECT_EQ(m->positions[289][2], 1000.0f);
    EXPECT_FLOAT_EQ(m->positions[289][0], kMapOrigin - (9 * 16 + 0.5f) * kChunk);
    // The triangles fan around the centre through top left, bottom left, bottom right and top
    // right. As x and y fall with row and column, this order is counter-clockwise seen from above.
    EXPECT_EQ(std::vector<uint32_t>(m->indices.begin(), m->indices.begin() + 12),
              (std::vector<uint32_t>{289, 0, 17, 289, 17, 18, 289, 18, 1, 289, 1, 0}));
    for (uint32_t i : m->indices) ASSERT_LT(i, 545u);
}

TEST(WdlFile, TilesInRingIsClampedToTheGrid) {
    std::map<uint32_t, WdlTile> all;
    for (uint32_t i = 0; i < 4096; ++i) all[i] = WdlTile{};
    auto wdl = *WdlFile::parse(quarnel_fixtures::wdl_file(all));
    EXPECT_EQ(wdl.present_count(), 4096u);
    auto ring = wdl.tiles_in_ring(0, 0, 5);
    // World (0, 0) falls in tile (32, 32). The result is the full 11 x 11 square, not its outline,
    // starting at 32 - 5 = 27 with the column running fastest.
    EXPECT_EQ(ring.size(), 121u);
    EXPECT_EQ(ring.front(), (std::pair<uint32_t, uint32_t>{27, 27}));
    EXPECT_EQ(ring[1], (std::pair<uint32_t, uint32_t>{28, 27}));
    EXPECT_TRUE(wdl.tiles_in_ring(0, 0, -1).empty());
    EXPECT_EQ(wdl.tiles_in_ring(0, 0, std::numeric_limits<int32_t>::max()).size(), 4096u);
    // The huge coordinates are clamped to tile (0, 0), and the part of the square outside the grid
    // is cut off, leaving 2 x 2 tiles.
    EXPECT_EQ(wdl.tiles_in_ring(1e30f, 1e30f, 1).size(), 4u);  // corner tile and its three neighbours
}

TEST(WdlMutation, DamagedFilesNeverCrash) {
    auto file = quarnel_fixtures::wdl_file({{0, sample_tile()}, {4095, sample_tile()}});
    size_t ok = 0;
    for (const auto& m : quarnel_fixtures::mutations(file, 0x3d1)) {
        // Declared before the parse so that it covers the parsing and the mesh building of one
        // damaged file, and it ends with the iteration.
        quarnel_fixtures::AllocationBudget budget(m.size());
        auto wdl = WdlFile::parse(m);
        if (!wdl) continue;
        ++ok;
        // These are the two tiles in the undamaged file, the first and last of the grid: (0, 0)
        // and (63, 63). Either may be gone after the damage.
        for (uint32_t t : {0u, 4095u}) {
            auto mesh = wdl->tile_mesh(t % 64, t / 64);
            if (mesh) { EXPECT_EQ(mesh->positions.size(), 545u); }
        }
        (void)wdl->height_at(17000, 17000);
    }
    // Without at least one successful parse, the checks inside the loop would never have run.
    EXPECT_GT(ok, 0u);
}

}  // namespace
