/*
 * Checks what is read from a single WMO group: the liquid surface in its MLIQ chunk and the floor
 * triangles of its footprint. Each test writes a group in memory, changes one property and looks
 * at the mesh or at its absence. Both readers return an empty result for a group that has nothing
 * to offer, and neither renumbers vertices, so the stored indices remain valid in the output.
 */
#include "quarnel_formats/models/wmo/group_floors.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/fixtures/chunk_writer.hpp"

namespace {

using quarnel_fixtures::ByteVec;
using quarnel_fixtures::chunk;
using quarnel_fixtures::concat;
using quarnel_fixtures::MogpSpec;
using quarnel_formats::liquid::LiquidKind;
using namespace quarnel_formats::models::wmo::group;

// Heights rise by one per vertex from 10, so a height names its vertex. The corner is (100, 200,
// 5) and the material 3; the default tile flag 0x0F marks a tile as empty, so tests switch on the
// ones they need.
quarnel_fixtures::MliqSpec grid(uint32_t xv, uint32_t yv, uint32_t xt, uint32_t yt, uint8_t flag = 0x0F) {
    quarnel_fixtures::MliqSpec s{xv, yv, xt, yt, {100, 200, 5}, 3, {}, {}};
    for (uint32_t i = 0; i < xv * yv; ++i) s.vertices.push_back({uint8_t(51), 10.0f + float(i)});
    s.tiles.assign(size_t(xt) * yt, flag);
    return s;
}

ByteVec group_with(const quarnel_fixtures::MliqSpec& liquid, uint32_t group_liquid) {
    MogpSpec spec;
    spec.group_liquid = group_liquid;
    spec.subchunks = chunk("MLIQ", quarnel_fixtures::mliq_payload(liquid));
    return quarnel_fixtures::mogp_chunk(spec);
}

TEST(WmoGroupLiquid, BuildsOnlyTheWetTiles) {
    auto g = grid(9, 9, 8, 8);
    EXPECT_FALSE(wmo_group_liquid_mesh(group_with(g, 0)));  // every tile empty
    // Its corners in the 9-wide vertex grid are 10, 11, 19 and 20, with heights 20, 21, 29 and 30.
    g.tiles[9] = 0x00;                                       // tile (1, 1)
    auto m = wmo_group_liquid_mesh(group_with(g, 0));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kind, LiquidKind::Still);
    EXPECT_EQ(m->raw_type, 0);
    EXPECT_EQ(m->material, 3);
    EXPECT_EQ(m->width, 9u);
    EXPECT_EQ(m->height, 9u);
    EXPECT_EQ(m->positions.size(), 81u);
    EXPECT_EQ(std::count(m->cells.begin(), m->cells.end(), 1), 1);
    EXPECT_EQ(m->cells[9], 1);
    EXPECT_EQ(m->indices, (std::vector<uint32_t>{10, 19, 20, 10, 20, 11}));
    // Unused vertices sit at the fill height: the lowest used height (vertex 10).
    EXPECT_EQ(m->positions[0][2], 20.0f);
    EXPECT_EQ(m->positions[20][2], 30.0f);
    // Vertex 11 is column 2, row 1. Here x grows with the column and y with the row, away from the
    // corner, and the texture coordinate is the world position divided by the cell size.
    EXPECT_EQ(m->positions[11][0], 2 * 4.1666665f + 100);
    EXPECT_EQ(m->positions[11][1], 1 * 4.1666665f + 200);
    EXPECT_EQ(m->uvs[11][0], (2 * 4.1666665f + 100) / 4.1666665f);
    // 51 / 255.
    EXPECT_FLOAT_EQ(m->depths[0], 0.2f);
}

TEST(WmoGroupLiquid, TypeValueSelectsTheKind) {
    // A group value of 15 leaves the choice to the tiles, and the first one that isn't 0x0F
    // decides: 0x02 gives magma. Other values decide by themselves, with 0x11 coming out as raw
    // type 1. Value 5 has no kind and gives no mesh, even with wet tiles.
    struct Case { uint32_t group_liquid; std::vector<uint8_t> first_flags; std::optional<LiquidKind> kind; uint8_t raw; } cases[] = {
        {15, {0x0F, 0x0F, 0x02}, LiquidKind::Magma, 2},
        {5, {0x00}, std::nullopt, 0},
        {0x11, {0x00}, LiquidKind::Ocean, 1},
        {8, {0x00}, LiquidKind::Rapids, 8},
        {7, {0x00}, LiquidKind::Slime, 7},
        {4, {0x00}, LiquidKind::Still, 4},
        {15, {0x0F}, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        auto g = grid(3, 3, 2, 2);
        for (size_t i = 0; i < c.first_flags.size(); ++i) g.tiles[i] = c.first_flags[i];
        // With 15 the last tile must stay empty, or the final case would have a wet tile to take
        // its type from.
        if (c.group_liquid != 15) g.tiles[3] = 0x00;
        auto m = wmo_group_liquid_mesh(group_with(g, c.group_liquid));
        ASSERT_EQ(m.has_value(), c.kind.has_value()) << c.group_liquid;
        if (!m) continue;
        EXPECT_EQ(m->kind, *c.kind) << c.group_liquid;
        EXPECT_EQ(m->raw_type, c.raw) << c.group_liquid;
        // Depth is kept for the three water kinds; magma and slime have it set to zero.
        const bool water = *c.kind == LiquidKind::Still || *c.kind == LiquidKind::Ocean || *c.kind == LiquidKind::Rapids;
        EXPECT_EQ(m->depths[0], water ? 0.2f : 0.0f) << c.group_liquid;
    }
}

TEST(WmoGroupLiquid, GridChecksBitSevenAndNanHeights) {
    // Eight tiles across need nine vertices. The tiles are all wet, so the mismatch is the only
    // reason for refusal.
    auto bad = grid(8, 9, 8, 8, 0x00);
    EXPECT_FALSE(wmo_group_liquid_mesh(group_with(bad, 0)));
    auto g = grid(3, 3, 2, 2);
    // Bit 7 is set on top of type 4. It is reported in bit7_cells and doesn't stop the cell from
    // being wet.
    g.tiles[0] = 0x84;
    g.vertices[0].second = std::numeric_limits<float>::quiet_NaN();
    auto m = wmo_group_liquid_mesh(group_with(g, 0));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->cells[0], 1);
    EXPECT_EQ(m->bit7_cells[0], 1);
    // The cell's other corners are vertices 1, 3 and 4 at 11, 13 and 14. Unlike in the MCLQ
    // reader, an unusable height doesn't drop the cell.
    EXPECT_EQ(m->positions[0][2], 11.0f);  // NaN takes the fill height, the lowest finite used one
    for (auto& v : g.vertices) v.second = std::numeric_limits<float>::quiet_NaN();
    auto all_nan = wmo_group_liquid_mesh(group_with(g, 0));
    ASSERT_TRUE(all_nan);
    EXPECT_EQ(all_nan->positions[4][2], 5.0f);  // the corner's z
    EXPECT_FALSE(wmo_group_liquid_mesh(quarnel_fixtures::wmo_root_file(1)));
}

// Nine indices make three separate faces, and a colour takes four bytes. The vertex and colour
// counts are set apart so that a test can make them differ.
ByteVec floor_group(uint32_t flags, size_t vertices, size_t colors, ByteVec mopy) {
    MogpSpec spec;
    spec.flags = flags;
    std::vector<std::array<float, 3>> v(vertices, {1, 2, 3});
    spec.subchunks = concat({chunk("MOVT", quarnel_fixtures::vec3s(v)), chunk("MOCV", ByteVec(colors * 4, 0)),
                             chunk("MOVI", quarnel_fixtures::u16s({0, 1, 2, 3, 4, 5, 6, 7, 8})), chunk("MOPY", mopy)});
    auto bytes = quarnel_fixtures::mogp_chunk(spec);
    return bytes;
}

TEST(WmoFootprint, KeepsInteriorFloorsByFaceFlags) {
    // The face with 0x20 stays, while those with 0x08 and 0x81 go. The vertices and colours keep
    // their full 30 entries, so the surviving indices need no change.
    auto f = wmo_group_footprint_tris(floor_group(0x2000, 30, 30, ByteVec{0x20, 5, 0x08, 6, 0x81, 7}));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->indices, (std::vector<uint16_t>{0, 1, 2}));
    EXPECT_EQ(f->face_flags, (std::vector<uint8_t>{0x20}));
    EXPECT_EQ(f->face_materials, (std::vector<uint8_t>{5}));
    EXPECT_EQ(f->vertices.size(), 30u);
    EXPECT_EQ(f->colors.size(), 30u);
    // Faces without a MOPY entry are kept with flags 0 and material 0xFF, the opposite of the
    // collision readers, which leave such faces out.
    auto short_mopy = wmo_group_footprint_tris(floor_group(0x2000, 30, 30, ByteVec{0x20, 5}));
    ASSERT_TRUE(short_mopy);
    EXPECT_EQ(short_mopy->indices.size(), 9u);
    EXPECT_EQ(short_mopy->face_flags, (std::vector<uint8_t>{0x20, 0, 0}));
    EXPECT_EQ(short_mopy->face_materials, (std::vector<uint8_t>{5, 0xFF, 0xFF}));
    // The first group lacks the 0x2000 flag, and the second has one colour fewer than it has
    // vertices; either is enough for no footprint.
    EXPECT_FALSE(wmo_group_footprint_tris(floor_group(0x08, 30, 30, {})));
    EXPECT_FALSE(wmo_group_footprint_tris(floor_group(0x2000, 30, 29, {})));
}

TEST(WmoFootprint, FacesPointingPastTheVerticesAreKeptAsStored) {
    // Seven vertices: the third face names vertices 6, 7 and 8, two of them missing; it stays
    // with its flags and material.
    auto f = wmo_group_footprint_tris(floor_group(0x2000, 7, 7, ByteVec{0x20, 5, 0x20, 6, 0x20, 7}));
    ASSERT_TRUE(f);
    // Indices 7 and 8 exceed the seven vertices, so code that uses a footprint must compare each
    // index with the vertex count before looking it up.
    EXPECT_EQ(f->indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(f->face_materials, (std::vector<uint8_t>{5, 6, 7}));
    EXPECT_EQ(f->vertices.size(), 7u);
}

}  // namespace
