/*
 * Checks how the bytes of an ADT tile become render-ready chunks, placements and liquids. Most
 * tests start from flat_chunk, change the fields under test, turn the spec into bytes with
 * mcnk_chunk, join it with name and placement chunks and pass the result to adt_to_tile_mesh. They
 * then compare the mesh, or the error text, with exact values. The last test feeds damaged tiles
 * through the same call and hands those that still build to the terrain queries and the doodad
 * scatter.
 */
#include "quarnel_formats/terrain/tile_mesh.hpp"
#include "quarnel_formats/ground_effects.hpp"
#include "quarnel_formats/terrain/queries.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/alloc_budget.hpp"
#include "tests/fixtures/chunk_writer.hpp"

namespace {

using quarnel_fixtures::ByteVec;
using quarnel_fixtures::chunk;
using quarnel_fixtures::concat;
using quarnel_fixtures::McnkSpec;
using quarnel_formats::terrain::adt_to_tile_mesh;

// The smallest chunk the tests treat as complete: 145 equal heights and normals pointing straight
// up. mcnr_size is 435, three bytes for each of the 145 vertices, so a test that shortens the
// normals has to clear it as well.
McnkSpec flat_chunk(float x, float y, float z) {
    McnkSpec s;
    s.position = {x, y, z};
    s.mcvt = quarnel_fixtures::flat_heights(0);
    s.mcnr = quarnel_fixtures::mcnr_payload({0, 0, 127});
    s.mcnr_size = 435;
    return s;
}

TEST(AdtToTileMesh, BuildsFullSyntheticTile) {
    auto tile = adt_to_tile_mesh(quarnel_fixtures::synthetic_adt_tile(30, 40));
    ASSERT_TRUE(tile) << tile.error().to_string();
    ASSERT_EQ(tile->chunks.size(), 256u);
    // A chunk has 9 x 9 outer and 8 x 8 inner vertices, 81 + 64 = 145. Its 64 cells have four
    // triangles each, and 64 * 4 * 3 gives the 768 indices below.
    EXPECT_EQ(tile->vertex_count(), 256u * 145);
    const auto& c = tile->chunks[0];
    EXPECT_EQ(c.indices.size(), 768u);
    EXPECT_EQ(c.normals.size(), 145u);
    EXPECT_FLOAT_EQ(c.normals[0][2], 1.0f);
    EXPECT_EQ(c.layer_textures.size(), 4u);
    EXPECT_EQ(c.layer_effects, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(c.base_texture, "Tileset\\Grass.blp");
    ASSERT_TRUE(c.alpha);
    // The alpha image is 64 x 64 with four bytes per texel, 16384 in all; the shadow map has one
    // byte per texel, 4096.
    EXPECT_EQ(c.alpha->size(), 16384u);
    ASSERT_TRUE(c.shadow);
    EXPECT_EQ(c.shadow->size(), 4096u);
    ASSERT_EQ(c.liquids.size(), 1u);
    EXPECT_EQ(c.area_id, 12u);
    // Neighbouring chunks and the liquid over them share bit-identical edge positions.
    for (size_t col = 0; col + 1 < 16; ++col)
        EXPECT_EQ(tile->chunks[col].positions[8][1], tile->chunks[col + 1].positions[0][1]) << col;
    // Rows of 9 outer and 8 inner vertices alternate, so outer row r starts at 17 * r. Vertex 136
    // = 17 * 8 opens the last outer row, which chunk 16, the first of the next chunk row, has to
    // meet.
    EXPECT_EQ(tile->chunks[0].positions[136][0], tile->chunks[16].positions[0][0]);
    // The liquid has outer vertices only, 9 x 9, so its last corner is 80 where the terrain's is
    // 144.
    EXPECT_EQ(c.liquids[0].positions[80][0], c.positions[144][0]);
    EXPECT_EQ(tile->doodads.size(), 16u);
    EXPECT_EQ(tile->wmos.size(), 1u);
}

TEST(AdtToTileMesh, VertexPositionsSnapOuterAndOffsetInner) {
    // The second and third values are separate floats next to 1000. Vertex 0 must still come out
    // as exactly 1000, because neighbouring chunks store origins that differ by such rounding and
    // would otherwise leave cracks.
    for (float x : {1000.0f, 1000.0001f, 999.9999f}) {
        auto tile = adt_to_tile_mesh(quarnel_fixtures::mcnk_chunk(flat_chunk(x, 2000.0f, 50.0f)));
        ASSERT_TRUE(tile);
        const auto& p = tile->chunks[0].positions;
        EXPECT_EQ(p[0], (std::array<float, 3>{1000.0f, 2000.0f, 50.0f})) << x;
        if (x != 1000.0f) continue;
        // A cell is 33.3333 / 8 = 4.16667 wide. Vertex 17 is one cell down in x, 1000 - 4.16667;
        // vertex 9 is a cell centre, half a cell down in both x and y, so its uv is 0.5 / 8 =
        // 0.0625.
        EXPECT_FLOAT_EQ(p[17][0], 995.8333f);
        EXPECT_EQ(p[17][1], 2000.0f);
        EXPECT_FLOAT_EQ(p[9][0], 997.91669f);
        EXPECT_FLOAT_EQ(p[9][1], 1997.91663f);
        EXPECT_EQ(tile->chunks[0].uvs[9], (std::array<float, 2>{0.0625f, 0.0625f}));
        EXPECT_EQ(tile->chunks[0].uvs[144], (std::array<float, 2>{1.0f, 1.0f}));
    }
    // Chunks one chunk apart give or take rounding share their edge exactly.
    auto two = adt_to_tile_mesh(concat({quarnel_fixtures::mcnk_chunk(flat_chunk(1000.0f, 0, 0)),
                                        quarnel_fixtures::mcnk_chunk(flat_chunk(966.66669f, 0, 0))}));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->chunks[0].positions[136][0], two->chunks[1].positions[0][0]);
    EXPECT_FLOAT_EQ(two->chunks[1].positions[0][0], 966.66669f);
}

TEST(AdtToTileMesh, HolesRemoveTwoByTwoCells) {
    // Each of the 16 hole bits removes 2 x 2 cells, which is 16 triangles. 0x8421 has four bits
    // set: 256 - 4 * 16 = 192.
    struct Case { uint16_t holes; size_t triangles; } cases[] = {{0, 256}, {0x0001, 240}, {0x8421, 192}, {0xFFFF, 0}};
    for (const auto& c : cases) {
        auto s = flat_chunk(0, 0, 0);
        s.holes = c.holes;
        auto tile = adt_to_tile_mesh(quarnel_fixtures::mcnk_chunk(s));
        ASSERT_TRUE(tile);
        EXPECT_EQ(tile->chunks[0].indices.size(), c.triangles * 3) << c.holes;
        // Holes shorten the index list only. The vertices stay, so the fixed 145-vertex numbering
        // still holds.
        EXPECT_EQ(tile->chunks[0].positions.size(), 145u);
    }
    auto tile = adt_to_tile_mesh(quarnel_fixtures::mcnk_chunk(flat_chunk(0, 0, 0)));
    // Cell (0, 0) fans around its centre vertex 9, counter-clockwise from above.
    EXPECT_EQ(std::vector<uint32_t>(tile->chunks[0].indices.begin(), tile->chunks[0].indices.begin() + 12),
              (std::vector<uint32_t>{9, 0, 17, 9, 17, 18, 9, 18, 1, 9, 1, 0}));
}

TEST(AdtToTileMesh, LayersShadowAndCellMaps) {
    auto s = flat_chunk(0, 0, 0);
    // MTEX has three names, so texture 99 does not exist and that layer is dropped. The one left
    // has nothing to blend with, hence no alpha image.
    s.mcly = concat({quarnel_fixtures::mcly_layer(0, 0, 0, 0xFFFFFFFF), quarnel_fixtures::mcly_layer(99, 0, 0, 5)});
    // One byte in place of 512 still gives a shadow map. Bits are read lowest first, so 0x01
    // shadows texel 0 and not texel 1.
    s.mcsh = ByteVec{0x01};
    // Two bits per cell, lowest pair first: 0xE4 is 11 10 01 00 and reads as 0, 1, 2, 3. The
    // doodad mask has one bit per cell, so 0x05 marks cells 0 and 2.
    s.low_quality_layer_map[0] = 0xE4;
    s.no_effect_doodad[0] = 0x05;
    s.flags = 0x2;
    auto tex = chunk("MTEX", quarnel_fixtures::name_blob({"a.blp", "b.blp", "c.blp"}));
    auto tile = adt_to_tile_mesh(concat({tex, quarnel_fixtures::mcnk_chunk(s)}));
    ASSERT_TRUE(tile);
    const auto& c = tile->chunks[0];
    EXPECT_EQ(c.layer_textures, (std::vector<std::string>{"a.blp"}));
    EXPECT_EQ(c.base_texture, "a.blp");
    EXPECT_FALSE(c.alpha);
    ASSERT_TRUE(c.shadow);
    EXPECT_EQ((*c.shadow)[0], 255);
    EXPECT_EQ((*c.shadow)[1], 0);
    EXPECT_EQ((std::array<uint8_t, 4>{c.dominant_layer[0], c.dominant_layer[1], c.dominant_layer[2], c.dominant_layer[3]}),
              (std::array<uint8_t, 4>{0, 1, 2, 3}));
    EXPECT_EQ(c.no_effect_doodad[0], 1);
    EXPECT_EQ(c.no_effect_doodad[1], 0);
    EXPECT_EQ(c.no_effect_doodad[2], 1);
    EXPECT_TRUE(c.impassable);
    EXPECT_TRUE(c.normals.size() == 145);
    // Two kept layers give the combined alpha image.
    s.mcly = concat({quarnel_fixtures::mcly_layer(0, 0, 0, 1), quarnel_fixtures::mcly_layer(2, 0x200, 0, 2)});
    // The image starts with 0x40, the second byte here, so the layer's data is decoded and not
    // copied as it stands.
    s.mcal = ByteVec{0xFF, 0x40};
    auto two = adt_to_tile_mesh(concat({tex, quarnel_fixtures::mcnk_chunk(s)}));
    ASSERT_TRUE(two && two->chunks[0].alpha);
    EXPECT_EQ((*two->chunks[0].alpha)[0], 0x40);
}

TEST(AdtToTileMesh, ChunksWithoutFullHeightsOrNormals) {
    auto short_heights = flat_chunk(0, 0, 0);
    // One height short of 145 drops the whole chunk, whereas one normal short only leaves the
    // normals empty. That is why a single chunk remains.
    short_heights.mcvt = ByteVec(144 * 4, 0);
    auto short_normals = flat_chunk(0, 0, 0);
    short_normals.mcnr = ByteVec(144 * 3, 0);
    short_normals.mcnr_size.reset();
    auto tile = adt_to_tile_mesh(concat({quarnel_fixtures::mcnk_chunk(short_heights), quarnel_fixtures::mcnk_chunk(short_normals)}));
    ASSERT_TRUE(tile);
    ASSERT_EQ(tile->chunks.size(), 1u);
    EXPECT_TRUE(tile->chunks[0].normals.empty());

    McnkSpec no_heights;
    auto placements = chunk("MMDX", quarnel_fixtures::name_blob({"a.m2"}));
    auto none = adt_to_tile_mesh(concat({placements, quarnel_fixtures::mcnk_chunk(no_heights)}));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().to_string(), "ADT produced no terrain chunks (no MCVT height data?)");
    // One byte less than the 128-byte MCNK header. A chunk without heights is skipped, but a cut
    // header fails the parse of the whole tile.
    auto broken = adt_to_tile_mesh(chunk("MCNK", ByteVec(127, 0)));
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().to_string(), "parsing ADT: truncated ADT: MCNK header");
}

TEST(AdtToTileMesh, PlacementsMoveToGameWorldAndDropBadNames) {
    // Each name table has one entry, so doodad 8 with name index 1 and WMO 5 with index 3 are
    // dropped. The doodad after the bad one is kept and moves up to slot 1.
    auto bytes = concat({chunk("MMDX", quarnel_fixtures::name_blob({"a.m2"})), chunk("MMID", quarnel_fixtures::name_offsets({"a.m2"})),
                         chunk("MWMO", quarnel_fixtures::name_blob({"b.wmo"})), chunk("MWID", quarnel_fixtures::name_offsets({"b.wmo"})),
                         chunk("MDDF", concat({quarnel_fixtures::mddf_record(0, 7, {100, 20, 300}, {1, 2, 3}, 1024),
                                               quarnel_fixtures::mddf_record(1, 8, {}, {}, 1024),
                                               quarnel_fixtures::mddf_record(0, 9, {}, {}, 512)})),
                         chunk("MODF", concat({quarnel_fixtures::modf_record(0, 4, {10, 5, 20}, {0, 90, 0}, 0, 2, 3),
                                               quarnel_fixtures::modf_record(3, 5, {}, {}, 0, 0, 0)})),
                         quarnel_fixtures::mcnk_chunk(flat_chunk(0, 0, 0))});
    auto tile = adt_to_tile_mesh(bytes);
    ASSERT_TRUE(tile);
    ASSERT_EQ(tile->doodads.size(), 2u);
    EXPECT_EQ(tile->doodads[0].model, "a.m2");
    // The file's third coordinate becomes x and its first becomes y, both subtracted from
    // 17066.666, and the second becomes the height. So {100, 20, 300} gives 16766.666, 16966.666,
    // 20.
    EXPECT_EQ(tile->doodads[0].position, (std::array<float, 3>{17066.666f - 300, 17066.666f - 100, 20}));
    EXPECT_EQ(tile->doodads[0].rotation, (std::array<float, 3>{1, 2, 3}));
    // Scale is stored in 1024ths: 1024 loads as 1.0 and 512 as 0.5.
    EXPECT_EQ(tile->doodads[0].scale, 1.0f);
    EXPECT_EQ(tile->doodads[0].unique_id, 7u);
    EXPECT_EQ(tile->doodads[1].scale, 0.5f);
    ASSERT_EQ(tile->wmos.size(), 1u);
    EXPECT_EQ(tile->wmos[0].model, "b.wmo");
    EXPECT_EQ(tile->wmos[0].position, (std::array<float, 3>{17066.666f - 20, 17066.666f - 10, 5}));
    EXPECT_EQ(tile->wmos[0].doodad_set, 2);
    EXPECT_EQ(tile->wmos[0].name_set, 3);
}

TEST(AdtToTileMesh, PlacementsSharingOneLongNameAreBoundedByTheTileSize) {
    // One 20,000-byte name behind every placement or layer: the copies would be hundreds of
    // megabytes from a tile of a few hundred kilobytes.
    const std::string name(20000, 'x');
    const auto repeat = [](const ByteVec& record, size_t n) {
        ByteVec out;
        for (size_t i = 0; i < n; ++i) out.insert(out.end(), record.begin(), record.end());
        return out;
    };
    McnkSpec layered = flat_chunk(0, 0, 0);
    layered.mcly = repeat(quarnel_fixtures::mcly_layer(0, 0, 0, 0), 6000);
    struct Case {
        ByteVec bytes;
        const char* error;
    };
    // In the first case 5,000 records times 20,000 bytes would mean 100,000,000 bytes of copied
    // names. Going over the budget fails the whole tile, not just the surplus entries, and the
    // message tells which kind of entry used it up.
    const Case cases[] = {
        {concat({chunk("MMDX", quarnel_fixtures::name_blob({name})), chunk("MMID", quarnel_fixtures::repeated_u32(0, 1)),
                 chunk("MDDF", repeat(quarnel_fixtures::mddf_record(0, 1, {}, {}, 1024), 5000)),
                 quarnel_fixtures::mcnk_chunk(flat_chunk(0, 0, 0))}),
         "ADT tile exceeds its work budget: doodad placements"},
        {concat({chunk("MWMO", quarnel_fixtures::name_blob({name})), chunk("MWID", quarnel_fixtures::repeated_u32(0, 1)),
                 chunk("MODF", repeat(quarnel_fixtures::modf_record(0, 1, {}, {}, 0, 0, 0), 3000)),
                 quarnel_fixtures::mcnk_chunk(flat_chunk(0, 0, 0))}),
         "ADT tile exceeds its work budget: WMO placements"},
        {concat({chunk("MTEX", quarnel_fixtures::name_blob({name})), quarnel_fixtures::mcnk_chunk(layered)}),
         "ADT tile exceeds its work budget: layer textures"},
    };
    for (const auto& c : cases) {
        auto tile = adt_to_tile_mesh(c.bytes);
        ASSERT_FALSE(tile) << c.error;
        EXPECT_EQ(tile.error().to_string(), c.error);
    }
    // A whole tile copies far less than its budget: every name it built, counted.
    const auto real = quarnel_fixtures::synthetic_adt_tile(32, 48);
    auto tile = adt_to_tile_mesh(real);
    ASSERT_TRUE(tile);
    // Each name counts as its length plus one, so even an empty name costs something.
    uint64_t names = 0;
    for (const auto& c : tile->chunks)
        for (const auto& t : c.layer_textures) names += t.size() + 1;
    for (const auto& d : tile->doodads) names += d.model.size() + 1;
    for (const auto& w : tile->wmos) names += w.model.size() + 1;
    EXPECT_GT(names, 0u);
    EXPECT_LT(names, real.size());
}

}  // namespace

namespace {

TEST(TileMeshMutation, DamagedTilesBuildOrFailCleanly) {
    auto a = flat_chunk(0, 0, 0);
    a.flags = 0x4;
    a.mcly = concat({quarnel_fixtures::mcly_layer(0, 0, 0, 1), quarnel_fixtures::mcly_layer(1, 0x200, 0, 2)});
    a.mcal = ByteVec{0x85, 0x7F, 0x02, 1, 2};
    a.mcsh = ByteVec(512, 0x55);
    std::array<quarnel_fixtures::MclqVertex, 81> v;
    for (auto& x : v) x = quarnel_fixtures::water_vertex(40, 1);
    a.mclq = quarnel_fixtures::mclq_instance(v, {}, 1, 2);
    // The second chunk repeats the first, one chunk further along y, but with its offsets counted
    // from the payload, so damage hits both offset forms.
    auto b = a;
    b.offsets_from_payload = true;
    b.position = {0, -33.333332f, 0};
    auto file = concat({chunk("MTEX", quarnel_fixtures::name_blob({"t.blp", "u.blp"})),
                        chunk("MMDX", quarnel_fixtures::name_blob({"m.m2"})), chunk("MMID", quarnel_fixtures::name_offsets({"m.m2"})),
                        chunk("MDDF", quarnel_fixtures::mddf_record(0, 1, {}, {}, 1024)), quarnel_fixtures::mcnk_chunk(a),
                        quarnel_fixtures::mcnk_chunk(b)});
    quarnel_formats::ground_effects::GroundEffectCatalog catalog;
    // Effects 0 to 3 all get a model, which covers ids 1 and 2 used by the layers. Otherwise the
    // scatter below would find no effect in an undamaged chunk.
    for (uint32_t id = 0; id < 4; ++id) catalog.effects[id].slots[id] = "m.m2";
    size_t built = 0;
    for (const auto& m : quarnel_fixtures::mutations(file, 0x7e55)) {
        // Declared inside the loop, so each damaged tile gets its own budget, sized by its own
        // bytes, and the queries further down run under it too.
        quarnel_fixtures::AllocationBudget budget(m.size());
        auto tile = adt_to_tile_mesh(m);
        // Refusing a damaged tile is a valid outcome, as long as the error says something.
        if (!tile) {
            EXPECT_FALSE(tile.error().to_string().empty());
            continue;
        }
        ++built;
        // Any tile that builds must be whole: full vertex grids and no index past the end. These
        // assertions run before the scatter and the queries, which work on the same chunks.
        for (const auto& c : tile->chunks) {
            ASSERT_EQ(c.positions.size(), 145u);
            for (uint32_t i : c.indices) ASSERT_LT(i, 145u);
            for (const auto& l : c.liquids)
                for (uint32_t i : l.indices) ASSERT_LT(i, l.positions.size());
            (void)quarnel_formats::ground_effects::scatter_ground_doodads(c, catalog, 1, 2, 1.0f);
        }
        (void)quarnel_formats::terrain::terrain_height_at(tile->chunks, -5, -5);
        (void)quarnel_formats::terrain::mcsh_shadowed_at(tile->chunks, -5, -40);
        (void)quarnel_formats::terrain::ground_effect_at(tile->chunks, -5, -5);
    }
    // If every damaged tile were refused, the checks on built tiles would never run and the test
    // would pass without testing them.
    EXPECT_GT(built, 0u);
}

}  // namespace
