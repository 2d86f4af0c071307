// The WMO helpers: colour caps and raises, doodad owners and referencing groups, interior doodad
// bases, liquid list checks, and the shared liquid cells drawn by one group only.
#include <cmath>

#include <gtest/gtest.h>

#include "quarnel_assets/wmo/helpers.hpp"

namespace {

using namespace quarnel_assets::wmo;
using quarnel_formats::liquid::LiquidMesh;

std::array<int, 3> bytes_of(const FloatColour& c) {
    return {int(std::lround(c[0] * 255)), int(std::lround(c[1] * 255)), int(std::lround(c[2] * 255))};
}

TEST(WmoColours, CapsAndRaises) {
    struct Case {
        FloatColour (*fn)(uint32_t);
        std::array<uint8_t, 3> in;
        std::array<int, 3> out;
    };
    const Case cases[] = {
        {cap96, {200, 100, 50}, {96, 48, 24}},   {cap96, {255, 128, 0}, {96, 48, 0}},   {cap96, {96, 50, 10}, {96, 50, 10}},
        {cap96, {97, 0, 0}, {96, 0, 0}},         {cap96, {255, 255, 255}, {96, 96, 96}}, {floor112, {10, 20, 40}, {28, 56, 112}},
        {floor168, {10, 20, 40}, {42, 84, 168}}, {floor168, {111, 50, 5}, {168, 75, 7}}, {floor112, {0, 0, 0}, {0, 0, 0}},
        {floor168, {0, 0, 0}, {0, 0, 0}},        {floor112, {1, 0, 0}, {112, 0, 0}},    {floor112, {112, 1, 1}, {112, 1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(bytes_of(c.fn(pack_colour(c.in[0], c.in[1], c.in[2]))), c.out) << int(c.in[0]);
    EXPECT_EQ(cap96(pack_colour(200, 100, 50))[0], 96.0f / 255.0f);
}

TEST(WmoDoodads, OwnersReferencesAndInteriorBases) {
    // Doodad 0 in groups 2 and 5; doodad 1 only in group 5; doodad 2 nowhere; 9 is out of range.
    std::vector<std::vector<uint16_t>> refs(6);
    refs[2] = {0, 0, 9};
    refs[5] = {1, 0};
    const auto owners = modr_owners(3, refs);
    EXPECT_EQ(owners, (std::vector<std::optional<uint16_t>>{2, 5, std::nullopt}));
    const auto groups = modr_refs(3, refs);
    EXPECT_EQ(*groups[0], (std::vector<uint16_t>{2, 5}));
    EXPECT_EQ(*groups[1], (std::vector<uint16_t>{5}));
    EXPECT_TRUE(groups[2]->empty());

    std::vector<quarnel_formats::models::wmo::root::WmoDoodad> doodads(3);
    doodads[0].color = {200, 100, 50, 255};
    std::vector<quarnel_formats::models::wmo::root::WmoGroupInfo> infos(6);
    for (auto& i : infos) i.interior = true;
    std::vector<std::vector<uint16_t>> lights(6);
    lights[2] = {7, 8};
    auto bases = resolve_doodad_bases(doodads, owners, groups, infos, lights);
    ASSERT_EQ(bases.size(), 3u);
    ASSERT_TRUE(bases[0].lights);
    EXPECT_EQ(*bases[0].lights, (std::vector<uint16_t>{7, 8}));
    EXPECT_EQ(bytes_of(bases[0].capped_colour), (std::array<int, 3>{96, 48, 24}));
    EXPECT_EQ(bytes_of(bases[0].raised_colour), (std::array<int, 3>{200, 100, 50}));
    ASSERT_TRUE(bases[1].lights);
    EXPECT_TRUE(bases[1].lights->empty());
    EXPECT_FALSE(bases[2].lights);
    // One exterior referencing group, or one without a group info: no interior base.
    infos[5].interior = false;
    EXPECT_FALSE(resolve_doodad_bases(doodads, owners, groups, infos, lights)[0].lights);
    infos.resize(5);
    EXPECT_FALSE(resolve_doodad_bases(doodads, owners, groups, infos, lights)[0].lights);
}

// A W × H liquid grid at (x0, y0) with unit cells, every cell drawn with the liquid flag given,
// indices built.
LiquidMesh liquid(uint32_t w, uint32_t h, float x0, float y0, uint8_t liquid_flag = 1) {
    LiquidMesh m;
    m.width = w;
    m.height = h;
    for (uint32_t r = 0; r < h; ++r)
        for (uint32_t c = 0; c < w; ++c) m.positions.push_back({x0 + float(c), y0 + float(r), 0});
    m.cells.assign((w - 1) * (h - 1), 1);
    m.bit7_cells.assign(m.cells.size(), liquid_flag);
    for (uint32_t r = 0; r + 1 < h; ++r)
        for (uint32_t c = 0; c + 1 < w; ++c) quarnel_formats::liquid::append_cell_triangles(m.indices, w, r, c);
    return m;
}

TEST(WmoLiquids, ListsAreChecked) {
    EXPECT_TRUE(liquid_is_consistent(liquid(3, 3, 0, 0)));
    auto few = liquid(3, 3, 0, 0);
    few.positions.pop_back();
    auto cells = liquid(3, 3, 0, 0);
    cells.cells.push_back(1);
    auto index = liquid(3, 3, 0, 0);
    index.indices[0] = 9;
    auto narrow = liquid(3, 3, 0, 0);
    narrow.width = 1;
    for (const auto& m : {few, cells, index, narrow}) EXPECT_FALSE(liquid_is_consistent(m));
}

TEST(WmoLiquids, SharedCellsGoToTheLowestGroup) {
    // Group 1's only cell is centred at (10.004, 5.0), group 3's at (10.0, 5.0): one key, group 1
    // keeps it and group 3 loses its mesh. Group 4's cell at (10.006, 5.0) is its own.
    std::vector<std::optional<LiquidMesh>> l(5);
    l[1] = liquid(2, 2, 9.504f, 4.5f);
    l[3] = liquid(2, 2, 9.5f, 4.5f);
    l[4] = liquid(2, 2, 9.506f, 4.5f);
    // Group 0 covers two cells, the second shared with nobody.
    l[0] = liquid(3, 2, 100, 100);
    resolve_shared_liquid_cells(l);
    ASSERT_TRUE(l[1]);
    EXPECT_EQ(l[1]->indices.size(), 6u);
    EXPECT_FALSE(l[3]);
    ASSERT_TRUE(l[4]);
    ASSERT_TRUE(l[0]);
    EXPECT_EQ(l[0]->indices.size(), 12u);

    // Nothing keyed (no wet cell anywhere): every mesh stays, even one without indices.
    std::vector<std::optional<LiquidMesh>> dry(2);
    dry[0] = liquid(2, 2, 0, 0);
    dry[0]->cells.assign(1, 0);
    dry[0]->indices.clear();
    resolve_shared_liquid_cells(dry);
    EXPECT_TRUE(dry[0]);
}

TEST(WmoLiquids, OnlyCellsWithTheLiquidFlagAreShared) {
    // Two groups drawing a cell at one centre: with the liquid flag clear both keep it, with it set
    // only the lower group does.
    for (const uint8_t flag : {0, 1}) {
        SCOPED_TRACE(int(flag));
        std::vector<std::optional<LiquidMesh>> l(2);
        l[0] = liquid(2, 2, 9.5f, 4.5f, flag);
        l[1] = liquid(2, 2, 9.5f, 4.5f, flag);
        resolve_shared_liquid_cells(l);
        ASSERT_TRUE(l[0]);
        EXPECT_EQ(l[0]->indices.size(), 6u);
        EXPECT_EQ(l[1].has_value(), flag == 0);
    }
}

}  // namespace
