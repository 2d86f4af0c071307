/*
 * Assembles WMO root files chunk by chunk and checks what parse_wmo_root keeps from each: doodads,
 * sets, group infos, portals, fogs, skybox and materials. base_root gives the MVER and MOHD chunks
 * a root needs, and a test appends the chunks it studies. Incomplete trailing records are dropped,
 * while a truncated MOHD, a group file or names past the work budget fail the parse.
 */
#include "quarnel_formats/models/wmo/root.hpp"

#include <gtest/gtest.h>

#include "tests/fixtures/chunk_writer.hpp"

namespace {

using quarnel_fixtures::ByteVec;
using quarnel_fixtures::ByteWriter;
using quarnel_fixtures::chunk;
using quarnel_fixtures::concat;
using namespace quarnel_formats::models::wmo::root;

// The name offset takes the low 24 bits of the first word, with a zero byte above it. Position,
// rotation, scale and a blue-first colour follow, 4 + 32 + 4 = 40 bytes in all.
ByteVec modd_entry(uint32_t name_offset, std::array<uint8_t, 4> bgra, float scale = 1) {
    ByteWriter w;
    w.u8(uint8_t(name_offset)).u8(uint8_t(name_offset >> 8)).u8(uint8_t(name_offset >> 16)).u8(0);
    w.f32(1).f32(2).f32(3).f32(0.1f).f32(0.2f).f32(0.3f).f32(0.9f).f32(scale);
    w.bytes(bgra);
    return w.take();
}

// A record is 32 bytes: flags, the lower and upper corners of the bounds, and a last word.
ByteVec mogi_entry(uint32_t flags) {
    ByteWriter w;
    w.u32(flags).f32(-1).f32(-2).f32(-3).f32(4).f32(5).f32(6).u32(0);
    return w.take();
}

ByteVec base_root() { return concat({chunk("MVER", ByteVec{17, 0, 0, 0}), chunk("MOHD", quarnel_fixtures::mohd_payload(2, 77))}); }

TEST(ParseWmoRoot, DoodadsWithNamesFromModn) {
    ByteWriter names;
    // The literal is split because a hex escape takes every hex digit after it: "\xFFc" would be
    // read as one oversized character.
    names.cstr("a.mdx").text("b\xFF" "c");  // the second name has no NUL and an invalid byte
    auto bytes = concat({base_root(), chunk("MODN", names.data()),
                         chunk("MODD", concat({modd_entry(0, {10, 20, 30, 40}, 2), modd_entry(6, {}), modd_entry(9, {}),
                                               modd_entry(100, {}), ByteVec(39, 0)}))});
    auto root = parse_wmo_root(bytes);
    ASSERT_TRUE(root) << root.error().to_string();
    ASSERT_EQ(root->doodads.size(), 4u);
    const auto& d = root->doodads[0];
    EXPECT_EQ(d.name, "a.mdx");
    EXPECT_EQ(d.position, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(d.rotation, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.9f}));
    EXPECT_EQ(d.scale, 2.0f);
    EXPECT_EQ(d.color, (std::array<uint8_t, 4>{30, 20, 10, 40}));
    // The invalid byte becomes U+FFFD, three bytes in UTF-8, and the name ends with the block
    // since it has no NUL.
    EXPECT_EQ(root->doodads[1].name, "b\xEF\xBF\xBD" "c");
    EXPECT_EQ(root->doodads[2].name, "");  // offset 9 = the block size
    EXPECT_EQ(root->doodads[3].name, "");
    auto without_modn = parse_wmo_root(concat({base_root(), chunk("MODD", modd_entry(0, {}))}));
    // Without MODN the doodad is kept with an empty name, so the list still matches the file's
    // records.
    EXPECT_EQ(without_modn->doodads.at(0).name, "");
}

TEST(ParseWmoRoot, DoodadsSharingOneLongNameAreBoundedByTheFileSize) {
    // 5,000 doodads naming one 20,000-byte text: 100 MB of names from a 220 KB root.
    ByteVec many;
    // Each record costs 40 bytes in the file but would get its own copy of the 20,000-byte name,
    // so the output grows 500 times faster than the records.
    for (int i = 0; i < 5000; ++i) {
        const auto e = modd_entry(0, {});
        many.insert(many.end(), e.begin(), e.end());
    }
    const auto names = chunk("MODN", quarnel_fixtures::name_blob({std::string(20000, 'd')}));
    auto hostile = parse_wmo_root(concat({base_root(), names, chunk("MODD", many)}));
    ASSERT_FALSE(hostile);
    EXPECT_EQ(hostile.error().to_string(), "WMO root exceeds its work budget: MODD doodad names");
    // A few doodads sharing it are fine.
    auto few = parse_wmo_root(concat({base_root(), names, chunk("MODD", concat({modd_entry(0, {}), modd_entry(0, {})}))}));
    ASSERT_TRUE(few);
    EXPECT_EQ(few->doodads.at(1).name.size(), 20000u);
}

TEST(ParseWmoRoot, SetsGroupInfosPortalsFogsFromTheFirstChunks) {
    ByteWriter mods;
    mods.text("Set").pad_to(20).u32(3).u32(4).u32(0);
    ByteWriter mopt, mopr, mfog;
    // The portal claims vertices 2 to 5 while MOPV holds only two. The parser keeps the numbers as
    // stored, so code that uses a portal must check its range.
    mopt.u16(2).u16(4).f32(0).f32(0).f32(1).f32(-5);
    mopr.u16(0).u16(1).u16(uint16_t(-1)).u16(0);
    mfog.u32(1).f32(1).f32(2).f32(3).f32(10).f32(20).f32(30).f32(0.5f).u32(0xFF102030).f32(40).f32(0.25f).u32(7);
    auto bytes = concat({base_root(), chunk("MODS", mods.data()),
                         chunk("MOGI", concat({mogi_entry(0x8), mogi_entry(0x2000), mogi_entry(0x40040), ByteVec(6, 0)})),
                         chunk("MOPV", quarnel_fixtures::vec3s({{0, 0, 0}, {1, 0, 0}})), chunk("MOPT", mopt.data()),
                         chunk("MOPR", mopr.data()), chunk("MFOG", mfog.data()), chunk("MFOG", mfog.data())});
    auto root = parse_wmo_root(bytes);
    ASSERT_TRUE(root);
    // A set keeps only its first doodad and count, 3 and 4; the 20-byte name before them is not
    // returned.
    EXPECT_EQ(root->doodad_sets, (std::vector<std::pair<uint32_t, uint32_t>>{{3, 4}}));
    ASSERT_EQ(root->group_infos.size(), 3u);
    EXPECT_FALSE(root->group_infos[0].interior);
    EXPECT_TRUE(root->group_infos[1].interior);
    // 0x40040 has neither 0x8 nor 0x2000, so this group is not interior, yet its 0x40000 bit is
    // still reported.
    EXPECT_FALSE(root->group_infos[2].interior);
    EXPECT_TRUE(root->group_infos[2].has_flag_40000);
    EXPECT_EQ(root->group_infos[0].bounds_max, (std::array<float, 3>{4, 5, 6}));
    EXPECT_EQ(root->portals.vertices.size(), 2u);
    ASSERT_EQ(root->portals.infos.size(), 1u);
    EXPECT_EQ(root->portals.infos[0].vertex_count, 4);
    EXPECT_EQ(root->portals.infos[0].plane[3], -5.0f);
    // The side is read as signed: the stored 0xFFFF comes back as -1.
    EXPECT_EQ(root->portals.refs.at(0).side, -1);
    ASSERT_EQ(root->fogs.size(), 1u);  // only the first MFOG
    EXPECT_EQ(root->fogs[0].outer_radius, 20.0f);
    EXPECT_EQ(root->fogs[0].fog_color, 0xFF102030u);
    EXPECT_EQ(root->fogs[0].underwater_color, 7u);
    // 31 bytes are one short of a record, which gives an empty list and no error.
    EXPECT_EQ(parse_wmo_group_infos(concat({base_root(), chunk("MOGI", ByteVec(31, 0))})).size(), 0u);
}

TEST(ParseWmoRoot, SkyboxIsTrimmedAndNormalised) {
    // The first path is trimmed of spaces and the tab, lowered, and its .mdx turned into .m2. A
    // blank name counts as no skybox. So does one with an invalid byte, unlike a doodad name,
    // which is repaired. The last has no NUL and runs to the end of the chunk.
    struct Case { ByteVec mosb; std::optional<std::string> want; } cases[] = {
        {quarnel_fixtures::name_blob({"  Environments\\Sky\\Big.MDX \t"}), "environments\\sky\\big.m2"},
        {quarnel_fixtures::name_blob({"   "}), std::nullopt},
        {ByteVec{'a', 0xFF, 0}, std::nullopt},
        {ByteVec{'s', 'k', 'y', '.', 'm', '2'}, "sky.m2"},
    };
    for (const auto& c : cases) {
        auto root = parse_wmo_root(concat({base_root(), chunk("MOSB", c.mosb)}));
        ASSERT_TRUE(root);
        EXPECT_EQ(root->skybox, c.want);
    }
    EXPECT_FALSE(parse_wmo_root(base_root())->skybox);
}

TEST(ParseWmoRoot, ErrorsAndRootIdAndMaterialViews) {
    // A group file is a readable WMO of the wrong kind, so its error lacks the "parsing WMO root"
    // prefix that the next two carry.
    auto group = parse_wmo_root(quarnel_fixtures::wmo_group_file({}));
    ASSERT_FALSE(group);
    EXPECT_EQ(group.error().to_string(), "not a WMO root file");
    auto none = parse_wmo_root(chunk("MVER", ByteVec(4, 0)));
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().to_string(), "parsing WMO root: not a WMO (no MOHD root or MOGP group chunk)");
    auto short_mohd = parse_wmo_root(chunk("MOHD", ByteVec(4, 0)));
    EXPECT_EQ(short_mohd.error().to_string(), "parsing WMO root: truncated WMO chunk: MOHD");

    EXPECT_EQ(wmo_root_id(base_root()), 77u);
    // The id takes bytes 32 to 35, so 35 bytes don't hold it and the result is 0. The bytes are
    // all 1, so an id read from part of the field would not be 0.
    EXPECT_EQ(wmo_root_id(chunk("MOHD", ByteVec(35, 1))), 0u);
    ByteVec id36(36, 0);
    id36[32] = 5;
    EXPECT_EQ(wmo_root_id(chunk("MOHD", id36)), 5u);

    quarnel_fixtures::MomtSpec m;
    // Stored blue first, this becomes red 255 / 255 = 1, green 128 / 255 and blue 0, and the
    // fourth byte is left out.
    m.diffuse_bgra = {0, 128, 255, 9};
    m.ground_type = 4;
    auto root = parse_wmo_root(concat({base_root(), chunk("MOMT", quarnel_fixtures::momt_entry(m))}));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->material_diff_colors(), (std::vector<std::array<float, 3>>{{1.0f, 128 / 255.0f, 0.0f}}));
    EXPECT_EQ(root->material_ground_types(), (std::vector<uint32_t>{4}));
}

}  // namespace
