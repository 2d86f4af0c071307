/*
 * Builds small tiles in memory with the fixture writers, runs them through parse_adt and compares
 * the result with what was written. A test changes only the McnkSpec fields it is about, then
 * concatenates tagged chunks into a tile. Damage inside a terrain chunk shows up as absent or
 * shorter data, while a short MCNK header or too much built work fails the whole parse. The last
 * test feeds altered files to both the parser and CombinedAlphaMap.
 */
#include "quarnel_adt/adt.hpp"
#include "quarnel_adt/combined_alpha.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/alloc_budget.hpp"
#include "tests/fixtures/chunk_writer.hpp"

namespace {

using quarnel_fixtures::ByteVec;
using quarnel_fixtures::ByteWriter;
using quarnel_fixtures::chunk;
using quarnel_fixtures::concat;
using quarnel_fixtures::McnkSpec;
using quarnel_adt::parse_adt;

// Holds just heights, normals and a position. Layers, alpha, shadow and liquids are left for a
// test to add, so checks for their absence rely on this staying minimal.
McnkSpec basic_chunk() {
    McnkSpec s;
    s.mcvt = quarnel_fixtures::flat_heights(1.0f);
    s.mcnr = quarnel_fixtures::mcnr_payload({1, 2, 3});
    s.mcnr_size = 435;
    s.position = {1000, 2000, 50};
    return s;
}

TEST(ParseAdt, ReadsStandardTile) {
    auto bytes = quarnel_fixtures::synthetic_adt_tile(32, 48);
    auto adt = parse_adt(bytes);
    ASSERT_TRUE(adt) << adt.error().to_string();
    const auto& a = **adt;
    ASSERT_EQ(a.chunks.size(), 256u);
    EXPECT_EQ(a.textures.size(), 4u);
    EXPECT_EQ(a.textures[1], "Tileset\\Dirt.blp");
    EXPECT_EQ(a.doodad_names, (std::vector<std::string>{"World\\Tree.m2", "World\\Rock.m2"}));
    EXPECT_EQ(a.wmo_names, (std::vector<std::string>{"World\\Wmo\\House.wmo"}));
    EXPECT_EQ(a.doodads.size(), 16u);
    EXPECT_EQ(a.doodads[3].name_id, 1u);
    EXPECT_EQ(a.doodads[3].scale, 1024);
    ASSERT_EQ(a.wmos.size(), 1u);
    EXPECT_EQ(a.wmos[0].unique_id, 99u);
    EXPECT_EQ(a.wmos[0].doodad_set, 1);
    for (const auto& c : a.chunks) {
        ASSERT_TRUE(c.heights && c.normals && c.layers && c.alpha && c.shadow);
        EXPECT_EQ(c.heights->size(), 145u);
        EXPECT_EQ(c.normals->size(), 145u);  // the 13 pad bytes after the 435 are ignored
        EXPECT_EQ(c.layers->size(), 4u);
        // Three maps for four layers, as the first layer has none; a 4-bit map packs 4096 texels
        // into 2048 bytes.
        EXPECT_EQ(c.alpha->size(), 3u * 2048);
        EXPECT_EQ(c.liquids.size(), 1u);
    }
    // Chunks lie row by row, 16 to a row: 17 = 1 * 16 + 1, so both indices are 1.
    EXPECT_EQ(a.chunks[17].index_x, 1u);
    EXPECT_EQ(a.chunks[17].index_y, 1u);
    EXPECT_EQ(a.chunks[17].area_id, 12u);
}

TEST(ParseAdt, NameListsAndPlacements) {
    ByteWriter mtex;
    mtex.text("a.blp").zeros(2).text("b.blp").u8(0);
    ByteWriter mmid;
    // Offset 500 lies past the name blob and resolves to an empty name. The entry is still kept,
    // since dropping one would shift the names after it.
    mmid.u32(0).u32(500);
    // A placement record takes 36 bytes (two u32, six floats, two u16), so the 20 zero bytes
    // cannot form a second one.
    auto bytes = concat({chunk("MTEX", mtex.data()), chunk("MMDX", quarnel_fixtures::name_blob({"tree.m2"})),
                         chunk("MMID", mmid.data()),
                         chunk("MDDF", concat({quarnel_fixtures::mddf_record(1, 5, {1, 2, 3}, {4, 5, 6}, 512, 9),
                                               ByteVec(20, 0)}))});
    auto adt = parse_adt(bytes);
    ASSERT_TRUE(adt);
    EXPECT_EQ((*adt)->textures, (std::vector<std::string>{"a.blp", "b.blp"}));
    EXPECT_EQ((*adt)->doodad_names, (std::vector<std::string>{"tree.m2", ""}));
    ASSERT_EQ((*adt)->doodads.size(), 1u);  // the partial record is dropped
    const auto& d = (*adt)->doodads[0];
    EXPECT_EQ(d.name_id, 1u);
    EXPECT_EQ(d.position, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(d.rotation, (std::array<float, 3>{4, 5, 6}));
    EXPECT_EQ(d.scale, 512);
    EXPECT_EQ(d.flags, 9);
}

TEST(ParseAdt, FindsSubChunksUnderBothOffsetConventions) {
    for (bool from_payload : {false, true}) {
        McnkSpec s = basic_chunk();
        // Changes the base that the header's sub-chunk offsets are counted from. The expectations
        // are the same in both passes, so the parser has to work out the base itself.
        s.offsets_from_payload = from_payload;
        s.mcly = concat({quarnel_fixtures::mcly_layer(0, 0, 0, 7), quarnel_fixtures::mcly_layer(1, 0x200, 0, 8)});
        // The parser hands these bytes on still compressed; CombinedAlphaMap is what turns them
        // into texels.
        s.mcal = ByteVec{0x85, 0x7F};
        s.mcsh = ByteVec(64, 0xFF);
        auto adt = parse_adt(quarnel_fixtures::mcnk_chunk(s));
        ASSERT_TRUE(adt);
        const auto& c = (*adt)->chunks.at(0);
        ASSERT_TRUE(c.heights) << from_payload;
        EXPECT_EQ(c.heights->size(), 145u);
        EXPECT_EQ(c.heights->at(0), 1.0f);
        ASSERT_TRUE(c.normals);
        EXPECT_EQ(c.normals->at(144), (quarnel_adt::VertexNormal{1, 2, 3}));
        ASSERT_TRUE(c.layers);
        EXPECT_EQ(c.layers->at(1).flags, 0x200u);
        EXPECT_EQ(c.layers->at(1).effect_id, 8u);
        EXPECT_EQ(c.alpha, (std::vector<uint8_t>{0x85, 0x7F}));
        ASSERT_TRUE(c.shadow);
        EXPECT_EQ(c.shadow->at(63), 0xFF);
        EXPECT_EQ(c.shadow->at(64), 0);  // the rest of the 512 bytes is zero
        EXPECT_EQ(c.position, (std::array<float, 3>{1000, 2000, 50}));
    }
}

TEST(ParseAdt, SubChunkSizesAndAbsence) {
    McnkSpec zero = basic_chunk();
    zero.mcvt = ByteVec{};
    McnkSpec hundred = basic_chunk();
    hundred.mcvt = ByteVec(400, 0);
    McnkSpec wrong_tag = basic_chunk();
    // Built as a bare payload so that one byte can be changed before wrapping. The header fills
    // bytes 0 to 127, so the first sub-chunk's tag starts at 128.
    auto wrong = quarnel_fixtures::mcnk_payload(wrong_tag);
    wrong[128] = 'X';  // the MCVT tag (stored "TVCM") no longer matches
    auto adt = parse_adt(concat({quarnel_fixtures::mcnk_chunk(zero), quarnel_fixtures::mcnk_chunk(hundred), chunk("MCNK", wrong)}));
    ASSERT_TRUE(adt);
    EXPECT_FALSE((*adt)->chunks[0].heights);
    EXPECT_EQ((*adt)->chunks[1].heights->size(), 100u);
    EXPECT_FALSE((*adt)->chunks[2].heights);
    EXPECT_FALSE((*adt)->chunks[0].layers);
    EXPECT_FALSE((*adt)->chunks[0].alpha);
}

TEST(ParseAdt, LiquidInstanceCountFollowsFlagsAndData) {
    std::array<quarnel_fixtures::MclqVertex, 81> v{};
    auto one = quarnel_fixtures::mclq_instance(v, {}, 1, 2);
    // The count is limited by both the flags and the data. Each bit from 0x04 to 0x20 asks for one
    // instance, so 0x14 asks for two and 0x3C for four; with none set, one is still read. An
    // instance needs 8 bytes of height range, 81 * 8 = 648 of vertices and 64 of tiles, 720 in
    // all, so a declared size of 719 gives none.
    struct Case { uint32_t flags; ByteVec data; std::optional<uint32_t> size; size_t want; } cases[] = {
        {0x14, concat({one, one}), {}, 2},
        {0x00, one, {}, 1},
        {0x00, concat({one, one}), {}, 1},
        {0x3C, concat({one, one}), {}, 2},   // data for only two of four
        {0x14, one, 719, 0},
        {0x14, concat({one, ByteVec(720, 0)}), {}, 2},  // a second instance needs only its first 720 bytes
    };
    for (const auto& c : cases) {
        McnkSpec s = basic_chunk();
        s.flags = c.flags;
        s.mclq = c.data;
        s.liquid_size = c.size;
        auto adt = parse_adt(quarnel_fixtures::mcnk_chunk(s));
        ASSERT_TRUE(adt);
        EXPECT_EQ((*adt)->chunks[0].liquids.size(), c.want) << c.flags << " " << c.data.size();
    }
}

TEST(ParseAdt, LiquidInstanceFields) {
    std::array<quarnel_fixtures::MclqVertex, 81> v{};
    // Using the last vertex exposes a wrong start or stride. An s of 256 would read as 1 if its
    // bytes were swapped, and the height of 12.5 lies outside the range of -1 to 3 set below, yet
    // must come back unclamped.
    v[80] = quarnel_fixtures::magma_vertex(256, 7, 12.5f);
    std::array<uint8_t, 64> tiles{};
    tiles[63] = 0x0F;
    McnkSpec s = basic_chunk();
    s.mclq = quarnel_fixtures::mclq_instance(v, tiles, -1, 3);
    auto adt = parse_adt(quarnel_fixtures::mcnk_chunk(s));
    ASSERT_TRUE(adt);
    const auto& q = (*adt)->chunks[0].liquids.at(0);
    EXPECT_EQ(q.height_range, (std::array<float, 2>{-1, 3}));
    ASSERT_EQ(q.vertices.size(), 81u);
    EXPECT_EQ(q.vertices[80].s(), 256);
    EXPECT_EQ(q.vertices[80].t(), 7);
    EXPECT_EQ(q.vertices[80].height(), 12.5f);
    EXPECT_EQ(q.tiles[63], 0x0F);
}

TEST(ParseAdt, ShortMcnkFailsTheWholeFile) {
    // One byte short of the 128-byte header. The valid MTEX before it does not lead to a partial
    // result.
    auto bytes = concat({chunk("MTEX", quarnel_fixtures::name_blob({"a"})), chunk("MCNK", ByteVec(127, 0))});
    auto adt = parse_adt(bytes);
    ASSERT_FALSE(adt);
    EXPECT_EQ(adt.error().to_string(), "truncated ADT: MCNK header");
    // A size past the end is cut at the end: a 128-byte payload claiming more is fine.
    EXPECT_TRUE(parse_adt(chunk("MCNK", ByteVec(128, 0), 5000)));
}

// What a tile builds, in the units its budget charges: name bytes (plus one per name), alpha bytes,
// layers and liquid instances.
uint64_t built(const quarnel_adt::RootAdt& adt) {
    uint64_t n = 0;
    // The extra 1 per name makes empty names count too, however many offsets yield them.
    for (const auto* names : {&adt.doodad_names, &adt.wmo_names})
        for (const auto& s : *names) n += s.size() + 1;
    for (const auto& c : adt.chunks) {
        if (c.alpha) n += c.alpha->size();
        if (c.layers) n += 16 * c.layers->size();
        n += 804 * c.liquids.size();
    }
    return n;
}

TEST(ParseAdt, NamesSharingBytesAreBoundedByTheTileSize) {
    // One 60,000-byte name and 20,000 offsets to it: 1.2 GB of names from a 140 KB tile.
    const std::string long_name(60000, 'n');
    for (const char* list : {"MMID", "MWID"}) {
        const bool doodads = std::string_view(list) == "MMID";
        // The names would cost 20,000 * 60,001, about 1.2 billion units, so parsing has to stop
        // inside this list and name it in the error.
        auto hostile = concat({chunk(doodads ? "MMDX" : "MWMO", quarnel_fixtures::name_blob({long_name})),
                               chunk(list, quarnel_fixtures::repeated_u32(0, 20000))});
        auto adt = parse_adt(hostile);
        ASSERT_FALSE(adt) << list;
        EXPECT_EQ(adt.error().kind, quarnel_adt::Error::Kind::OverBudget);
        EXPECT_EQ(adt.error().to_string(),
                  doodads ? "ADT exceeds its work budget: MMID doodad names" : "ADT exceeds its work budget: MWID WMO names");
        // A few names to the same bytes are fine.
        auto few = concat({chunk(doodads ? "MMDX" : "MWMO", quarnel_fixtures::name_blob({long_name})),
                           chunk(list, quarnel_fixtures::repeated_u32(0, 3))});
        // Three copies cost 180,003 units for a tile of about 60 KB, so modest sharing must still
        // parse.
        auto ok = parse_adt(few);
        ASSERT_TRUE(ok) << list;
        EXPECT_EQ((doodads ? (*ok)->doodad_names : (*ok)->wmo_names), std::vector<std::string>(3, long_name));
    }
    // A full tile stays far below its budget.
    const auto tile = quarnel_fixtures::synthetic_adt_tile(32, 48);
    auto real = parse_adt(tile);
    ASSERT_TRUE(real);
    EXPECT_LT(built(**real), 2 * tile.size());
}

TEST(AdtStrings, CstringAtAndSplitStrings) {
    const ByteVec blob{'a', 'b', 0, 'c', 0xFF, 'd'};
    EXPECT_EQ(quarnel_adt::cstring_at(blob, 0), "ab");
    // 0xFF is never valid UTF-8 and becomes U+FFFD, the bytes EF BF BD. The literal is split
    // because a d right after \xBD would be taken as another hex digit.
    EXPECT_EQ(quarnel_adt::cstring_at(blob, 3), "c\xEF\xBF\xBD" "d");
    // Offset 6 equals the blob size and the next one is far beyond it; both clamp to 6, leaving
    // nothing to read.
    EXPECT_EQ(quarnel_adt::cstring_at(blob, 6), "");
    EXPECT_EQ(quarnel_adt::cstring_at(blob, 1u << 31), "");
    EXPECT_EQ(quarnel_adt::split_strings(ByteVec{0, 0, 'x', 0, 0, 'y'}), (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(quarnel_adt::read_u32_list(ByteVec{1, 0, 0, 0, 2, 0, 0}, "MMID")->size(), 1u);
}

TEST(AdtMutation, DamagedTilesNeverCrash) {
    // A small tile keeps the run short: two chunks, one under each offset convention.
    McnkSpec a = basic_chunk();
    a.flags = 0x14;
    // One layer without a map, one compressed at offset 0 and one 4-bit at offset 2. The alpha
    // data is 5 + 2048 = 2053 bytes, so the last map fits (2 + 2048 = 2050) but would not as an
    // 8-bit one.
    a.mcly = concat({quarnel_fixtures::mcly_layer(0, 0, 0, 1), quarnel_fixtures::mcly_layer(1, 0x200, 0, 2),
                     quarnel_fixtures::mcly_layer(0, 0, 2, 3)});
    a.mcal = concat({ByteVec{0x85, 0x7F, 0x02, 1, 2}, ByteVec(2048, 0x21)});
    a.mcsh = ByteVec(512, 0x55);
    std::array<quarnel_fixtures::MclqVertex, 81> v{};
    // The flags ask for two instances and only one is stored, so even the unaltered file runs out
    // of liquid data.
    a.mclq = quarnel_fixtures::mclq_instance(v, {}, 1, 2);
    McnkSpec b = a;
    b.offsets_from_payload = true;
    auto file = concat({chunk("MVER", ByteVec{18, 0, 0, 0}), chunk("MTEX", quarnel_fixtures::name_blob({"t.blp"})),
                        chunk("MMDX", quarnel_fixtures::name_blob({"m.m2"})), chunk("MMID", quarnel_fixtures::name_offsets({"m.m2"})),
                        chunk("MDDF", quarnel_fixtures::mddf_record(0, 1, {}, {}, 1024)), quarnel_fixtures::mcnk_chunk(a),
                        quarnel_fixtures::mcnk_chunk(b)});
    size_t ok = 0;
    for (const auto& m : quarnel_fixtures::mutations(file, 0xad7)) {
        // Made anew from each input's size and alive until the iteration ends, so it spans the
        // parse and both alpha maps.
        quarnel_fixtures::AllocationBudget budget(m.size());
        auto adt = parse_adt(m);
        if (!adt) continue;
        ++ok;
        for (const auto& c : (*adt)->chunks) {
            if (c.heights) { EXPECT_LE(c.heights->size(), 145u); }
            if (c.normals) { EXPECT_LE(c.normals->size(), 145u); }
            EXPECT_LE(c.liquids.size(), 4u);
            quarnel_adt::CombinedAlphaMap map(c, false, true);
            quarnel_adt::CombinedAlphaMap big(c, true, false);
            EXPECT_EQ(map.data.size(), 16384u);
        }
    }
    // If no altered tile parsed, the checks inside the loop would never have run.
    EXPECT_GT(ok, 0u);
}

}  // namespace
