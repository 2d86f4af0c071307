/*
 * Builds small map archives in memory and checks how world positions turn into tiles and how tile
 * files are found and loaded. The WDT index of a map decides which tiles exist; lookups by radius
 * or by growing squares work on that index, and the ADT loaders then open the files it names.
 * Positions come from tile centres, so rounding to float cannot push a point into a neighbouring
 * tile. Failures are compared by text, which pins the path or position reported.
 */
#include "quarnel_formats/terrain/tiles.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <limits>

#include <fmt/format.h>

#include "tests/fixtures/chunk_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using namespace quarnel_formats::terrain;
using quarnel_fixtures::ByteVec;

constexpr double kOrigin = 17066.666015625, kTile = 533.3333129882812;

// The centre of tile (column, row) in game-world coordinates.
std::pair<float, float> centre(uint32_t column, uint32_t row) {
    // The axes are swapped: x falls as the row grows and y falls as the column grows. Tile (20,
    // 10) has x = 17066.67 - 10.5 * 533.33 = 11466.67 and y = 17066.67 - 20.5 * 533.33 = 6133.33.
    return {float(kOrigin - (row + 0.5) * kTile), float(kOrigin - (column + 0.5) * kTile)};
}

std::string adt_path(uint32_t x, uint32_t y) { return fmt::format("World\\Maps\\Test\\Test_{}_{}.adt", x, y); }

ByteVec one_chunk_adt() {
    quarnel_fixtures::McnkSpec s;
    s.mcvt = quarnel_fixtures::flat_heights(0);
    return quarnel_fixtures::mcnk_chunk(s);
}

TEST(MapTiles, ExistingInRadiusIsNearestFirstInScanOrder) {
    std::vector<std::pair<uint32_t, uint32_t>> present;
    for (uint32_t r = 9; r <= 11; ++r)
        for (uint32_t c = 19; c <= 21; ++c) present.push_back({c, r});
    quarnel_fixtures::MemoryChain chain({{"World\\Maps\\Test\\Test.wdt", quarnel_fixtures::wdt_file(0, present)}});
    auto tiles = MapTiles::load(chain.chain(), "Test");
    ASSERT_TRUE(tiles) << tiles.error().to_string();
    EXPECT_EQ(tiles->dir, "Test");
    auto [x, y] = centre(20, 10);
    EXPECT_EQ(tiles->tile_at(x, y), (TilePair{20, 10}));
    // Ties keep scan order, row by row and then by column: the four edge neighbours at distance 1
    // start with row 9, and the diagonal ones at sqrt(2) follow.
    EXPECT_EQ(tiles->existing_in_radius(x, y, 1),
              (std::vector<TilePair>{{20, 10}, {20, 9}, {19, 10}, {21, 10}, {20, 11}, {19, 9}, {21, 9}, {19, 11}, {21, 11}}));
    EXPECT_TRUE(tiles->existing_in_radius(x, y, -1).empty());
    // The largest radius must not overflow when added to the tile position; the answer is still
    // the nine listed tiles.
    EXPECT_EQ(tiles->existing_in_radius(x, y, std::numeric_limits<int32_t>::max()).size(), 9u);
}

TEST(MapTiles, WdtErrorsCarryThePath) {
    quarnel_fixtures::MemoryChain chain({{"World\\Maps\\Bad\\Bad.wdt", quarnel_fixtures::chunk("MVER", ByteVec{18, 0, 0, 0})}});
    auto bad = MapTiles::load(chain.chain(), "Bad");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().to_string(), "parsing WDT World\\Maps\\Bad\\Bad.wdt: WDT missing MAIN chunk");
    auto missing = read_wdt(chain.chain(), "None");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "reading World\\Maps\\None\\None.wdt");
}

TEST(FindTileNear, ScansGrowingSquaresFromTheirFirstRow) {
    quarnel_fixtures::MemoryChain chain({{"World\\Maps\\Test\\Test.wdt", quarnel_fixtures::wdt_file(0, {{32, 8}, {28, 12}})},
                                 {"World\\Maps\\Far\\Far.wdt", quarnel_fixtures::wdt_file(0, {{0, 0}})}});
    auto [x, y] = centre(30, 10);
    // Both tiles are corners of the square two steps out from (30, 10), so distance cannot
    // separate them. Row 8 is scanned before row 12, hence (32, 8).
    EXPECT_EQ(find_tile_near(chain.chain(), "Test", x, y), (TilePair{32, 8}));
    auto here = centre(28, 12);
    EXPECT_EQ(find_tile_near(chain.chain(), "Test", here.first, here.second), (TilePair{28, 12}));
    // This point lies in column 32, row 31, and the one tile of the map is (0, 0), so the search
    // gives up before reaching 32 tiles out.
    auto none = find_tile_near(chain.chain(), "Far", 0.5f, -2.0f);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().to_string(), "no existing ADT tile near world (0.5, -2) on map Far");
    // The coordinates print in positional notation, NaN by its name.
    EXPECT_EQ(find_tile_near(chain.chain(), "Far", 0.00001f, std::nanf("")).error().to_string(),
              "no existing ADT tile near world (0.00001, NaN) on map Far");
}

TEST(LoadTiles, LoadsExistingTilesAndDropsBrokenOnes) {
    // The index lists three tiles, but one file is too short for its chunk header and (20, 11) has
    // no file at all.
    quarnel_fixtures::MemoryChain chain({{"World\\Maps\\Test\\Test.wdt", quarnel_fixtures::wdt_file(0, {{20, 10}, {21, 10}, {20, 11}})},
                                 {adt_path(20, 10), one_chunk_adt()},
                                 {adt_path(21, 10), quarnel_fixtures::chunk("MCNK", ByteVec(100, 0))}});
    auto mesh = load_tile_mesh(chain.chain(), "Test", 20, 10);
    ASSERT_TRUE(mesh) << mesh.error().to_string();
    EXPECT_EQ(mesh->chunks.size(), 1u);
    auto broken = load_tile_mesh(chain.chain(), "Test", 21, 10);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().to_string(), "parsing ADT: truncated ADT: MCNK header");
    auto missing = load_tile_mesh(chain.chain(), "Test", 20, 11);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "reading World\\Maps\\Test\\Test_20_11.adt");

    auto [x, y] = centre(20, 10);
    // A single-tile load reports these failures, while the area load skips such tiles and succeeds
    // if at least one is left.
    auto around = load_tiles_around(chain.chain(), "Test", x, y, 1);
    ASSERT_TRUE(around);
    ASSERT_EQ(around->size(), 1u);
    EXPECT_EQ(around->at(0).first, (TilePair{20, 10}));
    EXPECT_TRUE(load_tiles_around(chain.chain(), "Test", x, y, std::numeric_limits<uint32_t>::max()));
    auto [x2, y2] = centre(5, 5);
    auto nothing = load_tiles_around(chain.chain(), "Test", x2, y2, 0);
    ASSERT_FALSE(nothing);
    EXPECT_EQ(nothing.error().to_string(), fmt::format("no loadable tiles within 0 of world ({}, {}) on Test", x2, y2));
}

}  // namespace
