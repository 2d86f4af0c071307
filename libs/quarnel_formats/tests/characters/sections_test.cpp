// Character skin sections: the table's keep and flag rules, the equipment layering, the candidate
// paths, the composition plan and the drawing of mip chains.
#include <gtest/gtest.h>

#include <map>

#include "quarnel_formats/characters/sections.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcCell;
using quarnel_fixtures::DbcWriter;
using namespace quarnel_formats::characters::sections;
using quarnel_formats::BlpMipChain;

// The columns are id, race, sex, section, variation, colour, three texture paths and flags. Race,
// sex, section, variation and colour form the key that lookups use; the id plays no part in them.
std::vector<uint8_t> sections_table() {
    DbcWriter w(10);
    // race 1, sex 0
    w.row({1, 1, 0, int{Skin}, 0, 2, "Skin.blp", "Extra.blp", "", 0});
    // The first path of a face row belongs to the lower face and the second to the upper, as the
    // plan test below shows.
    w.row({2, 1, 0, int{Face}, 3, 2, "FaceLower.blp", "FaceUpper.blp", "", 0});
    w.row({3, 1, 0, int{Hair}, 1, 4, "Hair1.blp", "ScalpLower.blp", "", 0});
    w.row({4, 1, 0, int{Underwear}, 0, 2, "Pelvis.blp", "Torso.blp", "", 0});
    // same key twice: the clear row wins whatever the order
    w.row({5, 2, 0, int{Skin}, 0, 0, "Clear.blp", "", "", 0});
    // Here the clear row comes first and the later flagged one must not replace it.
    w.row({6, 2, 0, int{Skin}, 0, 0, "Flagged.blp", "", "", 1});
    // Here two flagged rows come first, and the clear row after them must replace whichever was
    // kept.
    w.row({7, 2, 1, int{Skin}, 0, 0, "FlaggedFirst.blp", "", "", 1});
    w.row({8, 2, 1, int{Skin}, 0, 0, "FlaggedSecond.blp", "", "", 1});
    w.row({9, 2, 1, int{Skin}, 0, 0, "ClearLater.blp", "", "", 0});
    // The race 0x103 is 259, whose low byte is 3. The row also stops after its first path, and the
    // writer fills the rest.
    w.row({10, 0x103, 0, int{Skin}, 0, 1, "LowByte.blp"});  // race keeps its low byte: 3
    return w.bytes();
}

// Returns a copy that outlives the local chain.
CharSections loaded_sections() {
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\CharSections.dbc", sections_table()}});
    auto s = CharSections::load(data.chain());
    EXPECT_TRUE(s) << s.error().to_string();
    return *s;
}

TEST(CharSections, LoadsWithFlagRulesAndLooksUp) {
    const CharSections s = loaded_sections();
    EXPECT_EQ(s.skin_texture(1, 0, 2), "Skin.blp");
    EXPECT_EQ(s.skin_extra_texture(1, 0, 2), "Extra.blp");
    EXPECT_EQ(s.tex(1, 0, Skin, 0, 2, 2), std::nullopt);  // empty path
    EXPECT_EQ(s.tex(1, 0, Skin, 0, 2, 3), std::nullopt);  // index out of range is refused
    EXPECT_EQ(s.skin_texture(2, 0, 0), "Clear.blp");
    EXPECT_EQ(s.skin_texture(2, 1, 0), "ClearLater.blp");
    EXPECT_EQ(s.skin_texture(3, 0, 1), "LowByte.blp");
    // The arguments are race, sex, style and colour. The row has style 1 and colour 4.
    EXPECT_EQ(s.hair_mesh_texture(1, 0, 1, 4), "Hair1.blp");
    EXPECT_EQ(s.hair_mesh_texture(1, 0, 7, 4), "Hair1.blp");  // style 7 falls back to style 1
    // The fallback replaces the style but keeps the colour, and style 1 has no colour 5 either.
    EXPECT_EQ(s.hair_mesh_texture(1, 0, 7, 5), std::nullopt);
    // hair_texture has no such fallback: the same style 7 that found a mesh texture above finds
    // nothing here.
    EXPECT_EQ(s.hair_texture(1, 0, 7, 4), std::nullopt);

    // The chain holds an unrelated file because the point is a missing table, which is an error
    // and not an empty result.
    quarnel_fixtures::MemoryChain empty({{"x", quarnel_fixtures::text_bytes("x")}});
    auto missing = CharSections::load(empty.chain());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(), "reading DBFilesClient\\CharSections.dbc");

    // hand-built records: a short one and one with a float key column are skipped
    std::vector<quarnel_dbc::Value> values(10);
    std::vector<quarnel_dbc::Value> short_row(5);
    // Column 4 is the variation, a part of the key. With a float there the record is dropped and
    // not converted, and the load itself does not fail.
    values[4].kind = quarnel_dbc::FieldType::F32;
    quarnel_dbc::RecordSet set({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}, 1, values, {0});
    EXPECT_EQ(CharSections::from_records(set).size(), 0u);
}

// The name is a bare stem: equip_blits adds the region's folder and the suffix. An item can dress
// several regions, and tests add further ones to the result.
ItemLook item(size_t region, std::string name) {
    ItemLook l;
    l.region_textures[region] = std::move(name);
    return l;
}

// Reduces each blit to region, layer and first candidate path. The first candidate is the unisex
// file, so the sex passed here does not show in the result. A blit without candidates gives an
// empty path.
std::vector<std::tuple<size_t, int, std::string>> summary(const std::vector<EquipBlit>& blits) {
    std::vector<std::tuple<size_t, int, std::string>> out;
    for (const auto& b : blits) {
        const auto c = b.candidates(1);
        out.emplace_back(b.region, b.layer, c.empty() ? "" : c.front());
    }
    return out;
}

TEST(CharSectionsEquipment, LayersOverridesAndEmblem) {
    Equipment eq;
    // Slot 7 is the tabard. With flag 1 its own textures give way to the guild emblem in both of
    // its regions, as three stacked layers: background 2, border 3 and emblem 4. The shirt below
    // them stays at layer 0.
    ItemLook tabard = item(3, "Tabard");
    tabard.region_textures[4] = "TabardLow";
    tabard.flags = 1;
    eq[7] = tabard;
    eq[0] = item(3, "Shirt");
    // The values are emblem style and colour, border style and colour, and background, which show
    // up in the paths as 01_02, 03_04 and 05.
    const GuildEmblem emblem{1, 2, 3, 4, 5};
    using S = std::vector<std::tuple<size_t, int, std::string>>;
    EXPECT_EQ(summary(equip_blits(eq, emblem, false)),
              (S{{3, 0, "Item\\TextureComponents\\TorsoUpperTexture\\Shirt_U.blp"},
                 {3, 2, "Textures\\GuildEmblems\\Background_05_TU_U.blp"},
                 {3, 3, "Textures\\GuildEmblems\\Border_03_04_TU_U.blp"},
                 {3, 4, "Textures\\GuildEmblems\\Emblem_01_02_TU_U.blp"},
                 {4, 2, "Textures\\GuildEmblems\\Background_05_TL_U.blp"},
                 {4, 3, "Textures\\GuildEmblems\\Border_03_04_TL_U.blp"},
                 {4, 4, "Textures\\GuildEmblems\\Emblem_01_02_TL_U.blp"}}));
    eq[7]->flags = 0;  // neither the flag nor the show-emblem switch: the tabard's own texture
    EXPECT_EQ(summary(equip_blits(eq, emblem, false)),
              (S{{3, 0, "Item\\TextureComponents\\TorsoUpperTexture\\Shirt_U.blp"},
                 {3, 4, "Item\\TextureComponents\\TorsoUpperTexture\\Tabard_U.blp"},
                 {4, 4, "Item\\TextureComponents\\TorsoLowerTexture\\TabardLow_U.blp"}}));
    // The switch has the same effect as the flag: one shirt blit plus three emblem layers in each
    // of two regions makes 7.
    EXPECT_EQ(equip_blits(eq, emblem, true).size(), 7u);

    // All three items dress region 6, so the layers alone decide what is seen: boots 2, trousers
    // 3, robe 4. The blits come out from the lowest layer to the highest, ready to be drawn in
    // order.
    Equipment legs;
    legs[1] = item(6, "Robe");
    legs[1]->geoset_group2 = true;
    legs[3] = item(6, "Pants");
    legs[3]->geoset_group2 = true;
    legs[4] = item(6, "Boots");
    EXPECT_EQ(summary(equip_blits(legs, std::nullopt, false)),
              (S{{6, 2, "Item\\TextureComponents\\LegLowerTexture\\Boots_U.blp"},
                 {6, 3, "Item\\TextureComponents\\LegLowerTexture\\Pants_U.blp"},
                 {6, 4, "Item\\TextureComponents\\LegLowerTexture\\Robe_U.blp"}}));
    // Without the robe the topmost blit still has layer 4, so a layer here depends on what else is
    // worn and not on the slot alone.
    legs[1].reset();
    EXPECT_EQ(std::get<1>(summary(equip_blits(legs, std::nullopt, false)).back()), 4);

    Equipment arms;
    // A shirt in slot 0 with a texture on region 1 does not count as dressing the forearm, while
    // the bracer in slot 5 does.
    arms[0] = item(1, "Sleeve");
    EXPECT_FALSE(forearm_dressed(arms));
    arms[5] = item(1, "Bracer");
    EXPECT_TRUE(forearm_dressed(arms));
    arms[5]->region_textures[1].clear();  // a row without a texture there does not dress it
    EXPECT_FALSE(forearm_dressed(arms));

    // The unisex file comes first and the one for the given sex second; sex 0 gives the suffix M.
    // Region 8 is past the last region and gives nothing.
    EXPECT_EQ(equip_region_candidates(7, "Boot", 0),
              (std::array<std::string, 2>{"Item\\TextureComponents\\FootTexture\\Boot_U.blp",
                                          "Item\\TextureComponents\\FootTexture\\Boot_M.blp"}));
    EXPECT_EQ(equip_region_candidates(8, "Boot", 0), std::nullopt);
    // One negative value is enough to make an emblem count as not designed.
    EXPECT_FALSE((GuildEmblem{1, 2, -1, 4, 5}.is_designed()));
    EXPECT_TRUE(emblem.is_designed());
}

TEST(CharSectionsPlan, SectionsUnderwearAndEquipment) {
    const CharSections s = loaded_sections();
    // Race 1, sex 0, skin colour 2 and face 3 come first, and hair style 1 with hair colour 4
    // comes last, so that each of the race 1 rows in the table is found.
    const CharacterLook look{1, 0, 2, 3, 0, 1, 4};
    // Race 9 has no skin row, and without a base skin there is no plan at all.
    EXPECT_FALSE(s.composite_plan({9, 0, 2}, {}, std::nullopt, false));
    auto bare = s.composite_plan(look, {}, std::nullopt, false);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->base, "Skin.blp");
    std::vector<std::pair<std::string, Rect>> got;
    // The layers are compared in order because they are drawn in order: the scalp's lower part
    // must come after the lower face, since both fill the same rectangle.
    for (const auto& l : bare->layers) got.emplace_back(l.candidates.at(0), l.rect);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, Rect>>{{"FaceLower.blp", kLowerFace},
                                                              {"FaceUpper.blp", kUpperFace},
                                                              {"ScalpLower.blp", kLowerFace},
                                                              {"Pelvis.blp", kRegionRects[5]},
                                                              {"Torso.blp", kRegionRects[3]}}));
    // Counting tells a layer that is absent from one that was added twice.
    auto count_path = [](const CompositePlan& p, std::string_view path) {
        return std::count_if(p.layers.begin(), p.layers.end(),
                             [&](const CompositePlan::Layer& l) { return l.candidates.at(0) == path; });
    };
    Equipment eq;
    eq[7] = item(3, "Tabard");  // layer 4 does not hide the upper underwear
    eq[2] = item(5, "Belt");    // layer 2 does not hide the lower underwear
    auto dressed = s.composite_plan(look, eq, std::nullopt, false);
    EXPECT_EQ(count_path(*dressed, "Torso.blp"), 1);
    EXPECT_EQ(count_path(*dressed, "Pelvis.blp"), 1);
    // The shirt and the trousers are at layer 0 of regions 3 and 5, and that is what hides the
    // underwear there, although the tabard and the belt are still worn.
    eq[0] = item(3, "Shirt");
    eq[3] = item(5, "Pants");
    dressed = s.composite_plan(look, eq, std::nullopt, false);
    EXPECT_EQ(count_path(*dressed, "Torso.blp"), 0);
    EXPECT_EQ(count_path(*dressed, "Pelvis.blp"), 0);
    const auto& last = dressed->layers.back();
    // by region, then layer: the belt (region 5, layer 2) over the pants (layer 0) comes last
    EXPECT_EQ(last.candidates, (std::vector<std::string>{"Item\\TextureComponents\\LegUpperTexture\\Belt_U.blp",
                                                         "Item\\TextureComponents\\LegUpperTexture\\Belt_M.blp"}));
    EXPECT_EQ(last.rect, kRegionRects[5]);
}

// Width and height must be set before the loop, because mip_size derives each level from them. For
// 256 by 256, 9 levels reach down to a single pixel.
BlpMipChain solid(uint32_t w, uint32_t h, size_t levels, std::array<uint8_t, 4> px) {
    BlpMipChain c;
    c.width = w;
    c.height = h;
    for (size_t i = 0; i < levels; ++i) {
        const auto [lw, lh] = c.mip_size(static_cast<uint32_t>(i));
        std::vector<uint8_t> level;
        for (uint64_t p = 0; p < uint64_t{lw} * lh; ++p) level.insert(level.end(), px.begin(), px.end());
        c.levels.push_back(std::move(level));
    }
    return c;
}

// Four bytes per pixel, row by row. Nothing checks the position, so it must lie inside the level.
std::array<uint8_t, 4> pixel(const BlpMipChain& c, size_t level, uint32_t x, uint32_t y) {
    const uint32_t w = c.mip_size(static_cast<uint32_t>(level)).first;
    const auto& l = c.levels[level];
    const size_t o = (size_t{y} * w + x) * 4;
    return {l[o], l[o + 1], l[o + 2], l[o + 3]};
}

TEST(CharSectionsDraw, BlitsLevelByLevelWithAlpha) {
    BlpMipChain body = solid(256, 256, 9, {10, 20, 30, 255});
    // With 8 levels the item runs from 128 by 64 down to 1 by 1, one level fewer than the body
    // has.
    const BlpMipChain item = solid(128, 64, 8, {200, 100, 0, 255});
    blit_over(body, item, kRegionRects[3]);  // 128, 0, 128, 64
    // The rectangle covers x 128 to 255 and y 0 to 63. The first two checks are its opposite
    // corners, the next two the nearest pixels just outside it.
    EXPECT_EQ(pixel(body, 0, 128, 0), (std::array<uint8_t, 4>{200, 100, 0, 255}));
    EXPECT_EQ(pixel(body, 0, 255, 63), (std::array<uint8_t, 4>{200, 100, 0, 255}));
    EXPECT_EQ(pixel(body, 0, 127, 0), (std::array<uint8_t, 4>{10, 20, 30, 255}));
    EXPECT_EQ(pixel(body, 0, 128, 64), (std::array<uint8_t, 4>{10, 20, 30, 255}));
    EXPECT_EQ(pixel(body, 7, 1, 0), (std::array<uint8_t, 4>{200, 100, 0, 255}));  // 2x2: x 1, y 0
    EXPECT_EQ(pixel(body, 8, 0, 0), (std::array<uint8_t, 4>{10, 20, 30, 255}));   // beyond the item's levels

    BlpMipChain under = solid(2, 2, 1, {100, 100, 100, 100});
    // The rectangle reaches past the 2 by 2 target and past the 1 by 1 source, so (1,1) is the one
    // pixel drawn. Green works out as (0*128 + 100*127 + 127)/255 = 50, with the fraction cut off.
    blit_over(under, solid(1, 1, 1, {200, 0, 50, 128}), {1, 1, 5, 5});
    // (200*128 + 100*127 + 127)/255 = 150; alpha 128 + (100*127 + 127)/255 = 178
    EXPECT_EQ(pixel(under, 0, 1, 1), (std::array<uint8_t, 4>{150, 50, 75, 178}));
    EXPECT_EQ(pixel(under, 0, 0, 0), (std::array<uint8_t, 4>{100, 100, 100, 100}));
    blit_over(under, solid(2, 2, 1, {1, 2, 3, 0}), {0, 0, 2, 2});  // alpha 0 leaves it
    EXPECT_EQ(pixel(under, 0, 0, 0), (std::array<uint8_t, 4>{100, 100, 100, 100}));
    // The rectangle starts at x 5 in a level 2 pixels wide, so nothing is drawn and nothing wraps
    // into the next row.
    blit_over(under, solid(2, 2, 1, {1, 2, 3, 255}), {5, 0, 2, 2});  // outside the level
    EXPECT_EQ(pixel(under, 0, 1, 0), (std::array<uint8_t, 4>{100, 100, 100, 100}));
    BlpMipChain cut = solid(4, 4, 1, {0, 0, 0, 255});
    // Eight bytes hold 2 of the 16 pixels. Drawing must neither grow the level nor write past it,
    // and byte 4, the start of the second pixel, is still drawn.
    cut.levels[0].resize(8);  // a level shorter than its size: pixels past its data are skipped
    blit_over(cut, solid(4, 4, 1, {9, 9, 9, 255}), {0, 0, 4, 4});
    EXPECT_EQ(cut.levels[0].size(), 8u);
    EXPECT_EQ(cut.levels[0][4], 9);
}

TEST(CharSectionsDraw, RunsAPlanThroughTheLoader) {
    // The transparent comparison lets the loader look up a string_view without building a string
    // first.
    std::map<std::string, BlpMipChain, std::less<>> textures = {
        {"Skin.blp", solid(4, 4, 1, {0, 0, 0, 255})},
        {"U.blp", solid(1, 1, 1, {1, 1, 1, 255})},
        {"M.blp", solid(1, 1, 1, {2, 2, 2, 255})},
        {"Only.blp", solid(1, 1, 1, {3, 3, 3, 255})},
    };
    std::vector<std::string> asked;
    // Notes each path before looking it up, so failed requests appear in the record as well.
    TextureLoader loader = [&](std::string_view path) -> engine::Result<BlpMipChain> {
        asked.emplace_back(path);
        auto it = textures.find(path);
        if (it == textures.end()) return engine::failf("file not in patch chain: {}", path);
        return it->second;
    };
    // The three layers paint neighbouring pixels, one each: the first finds its first candidate,
    // the second has no usable candidate, and the third has to go on to its second.
    CompositePlan plan{"Skin.blp",
                       {{{"U.blp", "M.blp"}, {0, 0, 1, 1}}, {{"Gone.blp"}, {1, 0, 1, 1}}, {{"Missing.blp", "Only.blp"}, {2, 0, 1, 1}}}};
    auto out = plan.run(loader);
    ASSERT_TRUE(out);
    EXPECT_EQ(pixel(*out, 0, 0, 0)[0], 1);  // the unisex file, the gendered one never read
    // A layer whose candidates all fail is left out: the base shows through at this pixel and the
    // run still succeeds.
    EXPECT_EQ(pixel(*out, 0, 1, 0)[0], 0);
    EXPECT_EQ(pixel(*out, 0, 2, 0)[0], 3);
    // The record proves the order, base first and then layer by layer, and that candidates after
    // the first hit are not requested.
    EXPECT_EQ(asked, (std::vector<std::string>{"Skin.blp", "U.blp", "Gone.blp", "Missing.blp", "Only.blp"}));

    // Unlike a layer, the base skin is required. Its failure ends the run, and the loader's error
    // is kept behind the name of the skin.
    plan.base = "Nope.blp";
    auto failed = plan.run(loader);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().to_string(), "reading base skin 'Nope.blp': file not in patch chain: Nope.blp");
}

}  // namespace
