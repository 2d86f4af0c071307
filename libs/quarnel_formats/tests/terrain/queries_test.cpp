#include "quarnel_formats/terrain/queries.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/chunk_writer.hpp"

namespace {

using namespace quarnel_formats::terrain;

constexpr float kChunk = 33.333332f;

ChunkMesh flat(float x, float y, float z, uint32_t area) {
    quarnel_fixtures::McnkSpec s;
    s.position = {x, y, z};
    std::vector<float> h(145, 0);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) h[17 * r + 9 + c] = 4;  // every cell centre 4 above its corners
    s.mcvt = quarnel_fixtures::mcvt_payload(h);
    s.area_id = area;
    auto tile = adt_to_tile_mesh(quarnel_fixtures::mcnk_chunk(s));
    return tile->chunks.at(0);
}

TEST(PointQueries, EdgesAreSharedAndTheFirstChunkWins) {
    // Origin-aligned chunks keep the arithmetic exact: the tile size is exactly 16 chunk sizes.
    std::vector<ChunkMesh> chunks{flat(0, 0, 0, 1), flat(0, -kChunk, 0, 2)};
    EXPECT_EQ(chunks[1].area_at(-10, -kChunk), 2u);
    EXPECT_EQ(area_id_at(chunks, -10, -kChunk), 1u);
    EXPECT_EQ(area_id_at(chunks, -10, -kChunk - 1), 2u);
    EXPECT_FALSE(area_id_at(chunks, -10, 1));
    EXPECT_EQ(impassable_at(chunks, -10, -10), false);
    EXPECT_EQ(chunks[0].area_at(0, 0), 1u);
}

TEST(PointQueries, HeightInterpolatesOverTheCellFan) {
    auto c = flat(1000, 2000, 10, 0);
    const float cell = kChunk / 8;
    EXPECT_FLOAT_EQ(*c.height_at(1000, 2000), 10.0f);                              // corner
    EXPECT_FLOAT_EQ(*c.height_at(1000 - cell / 2, 2000 - cell / 2), 14.0f);         // centre: first triangle
    EXPECT_NEAR(*c.height_at(1000 - cell / 4, 2000 - cell / 2), 12.0f, 1e-3);      // halfway to the centre
    EXPECT_FALSE(c.height_at(1001, 2000));
    c.holes = 0x0001;
    EXPECT_FALSE(c.height_at(1000 - cell / 2, 2000 - cell / 2));
    // Without the 145-vertex grid every triangle of the list is tried, bad indices skipped.
    ChunkMesh loose;
    loose.positions = {{10, 10, 1}, {0, 10, 2}, {10, 0, 3}};
    loose.indices = {0, 1, 7, 0, 1, 2};
    EXPECT_FALSE(loose.height_at(11, 5));
}

TEST(PointQueries, TileHeightUsesTheFastPathOnlyForCompleteTiles) {
    std::vector<ChunkMesh> chunks;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) chunks.push_back(flat(1000 - r * kChunk, 2000 - c * kChunk, float(r * 16 + c), 0));
    const float x = 1000 - 3 * kChunk - 1, y = 2000 - 5 * kChunk - 1;
    const auto want = chunks[3 * 16 + 5].height_at(x, y);
    ASSERT_TRUE(want);
    EXPECT_GE(*want, 53.0f);
    EXPECT_LE(*want, 57.0f);
    EXPECT_EQ(terrain_height_at(chunks, x, y), want);
    chunks[3 * 16 + 5].holes = 0xFFFF;
    EXPECT_FALSE(terrain_height_at(chunks, x, y));  // the fast path's answer is final
    chunks.pop_back();                               // 255 chunks: searched one by one
    chunks[3 * 16 + 5].holes = 0;
    EXPECT_EQ(terrain_height_at(chunks, x, y), want);
    EXPECT_FALSE(terrain_height_at({}, x, y));
}

TEST(PointQueries, GroundEffectSkipsLayersWithoutAnEffect) {
    auto a = flat(1000, 2000, 0, 0);
    a.layer_effects = {7, 8};
    a.dominant_layer.fill(3);  // no such layer: ask the next chunk
    auto b = a;
    b.dominant_layer.fill(1);
    std::vector<ChunkMesh> chunks{a, b};
    EXPECT_FALSE(a.ground_effect_at(990, 1990));
    EXPECT_EQ(ground_effect_at(chunks, 990, 1990), 8u);
    chunks[1].layer_effects[1] = 0xFFFFFFFF;
    EXPECT_FALSE(ground_effect_at(chunks, 990, 1990));
}

TEST(PointQueries, BakedShadow) {
    std::vector<ChunkMesh> chunks{flat(0, 0, 0, 0)};
    EXPECT_EQ(mcsh_shadowed_at(chunks, -0.1f, -0.1f), false);  // no shadow map: false, not absent
    EXPECT_FALSE(mcsh_shadowed_at(chunks, 1, 0));
    chunks[0].shadow = std::vector<uint8_t>(4096, 0);
    (*chunks[0].shadow)[64 * 63 + 63] = 200;
    (*chunks[0].shadow)[64 * 2 + 1] = 127;
    EXPECT_EQ(mcsh_shadowed_at(chunks, -kChunk, -kChunk), true);  // u = v = 1 lands in the last texel
    EXPECT_EQ(mcsh_shadowed_at(chunks, -0.1f, -0.1f), false);
    EXPECT_EQ(mcsh_shadowed_at(chunks, -2.5f * kChunk / 64, -1.5f * kChunk / 64), false);
}

}  // namespace
