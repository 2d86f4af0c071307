// World map continents, areas in file order, overlays per zone page and zone-page grids.
#include <gtest/gtest.h>

#include "quarnel_formats/world_map.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcWriter;
using namespace quarnel_formats;

// Thirteen cells a row: id, map, four integers beginning with the left boundary, then seven
// floats. Map 0 appears twice with different floats, so a lookup reveals which row it took.
std::vector<uint8_t> continents() {
    DbcWriter w(13);
    w.row({1, 0, -10, 20, 30, -40, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f});
    w.row({2, 0, 1, 2, 3, 4, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f, 9.0f});  // same map, later row
    w.row({3, 1, 1, 2, 3, 4, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    return w.bytes();
}
// The cells are id, map, area, name and four floats. Area 0 marks a row that covers a whole
// continent. Id 5 is written first and last, which separates a row's position from its contents.
std::vector<uint8_t> areas() {
    DbcWriter w(8);
    w.row({5, 0, 12, "Elwynn", 1.0f, 2.0f, 3.0f, 4.0f});
    w.row({6, 1, 0, "Kalimdor", 1.0f, 2.0f, 3.0f, 4.0f});
    w.row({7, 1, 0, "", 1.0f, 2.0f, 3.0f, 4.0f});  // no name: skipped
    w.row({8, 0, 0, "Azeroth", 1.0f, 2.0f, 3.0f, 4.0f});
    w.row({9, 1, 0, "Kalimdor Again", 1.0f, 2.0f, 3.0f, 4.0f});
    w.row({5, 0, 12, "Elwynn Forest", 1.0f, 2.0f, 3.0f, 4.0f});
    return w.bytes();
}
// Column 1 is the zone page, columns 2 to 5 are area ids, column 8 is the texture name and column
// 9 its width. The last cell is the right edge of the hit rectangle.
std::vector<uint8_t> overlays() {
    DbcWriter w(17);
    w.row({1, 5, 12, 0, 0, 0, 10, 20, "Goldshire", 256, 128, 1, 2, 3, 4, 5, 6});
    w.row({2, 5, 13, 14, 0, 0, 0, 0, ""});
    w.row({3, 6, 0, 0, 0, 0, 0, 0, "Other"});
    return w.bytes();
}

TEST(WorldMap, ContinentsAreasAndOverlays) {
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\WorldMapContinent.dbc", continents()},
                                {"DBFilesClient\\WorldMapArea.dbc", areas()},
                                {"DBFilesClient\\WorldMapOverlay.dbc", overlays()}});
    auto c = world_map_continent::load_world_map_continent_catalog(data.chain());
    ASSERT_TRUE(c) << c.error().to_string();
    // Map 0 has offsets from two rows; 9.0 shows that the later row replaced the earlier one.
    EXPECT_FLOAT_EQ(c->get(0)->offset_x, 9.0f);
    EXPECT_EQ(c->get(1)->left_boundary, 1);
    EXPECT_EQ(c->get(2), nullptr);

    auto a = world_map_area::load_world_map_area_catalog(data.chain());
    ASSERT_TRUE(a) << a.error().to_string();
    std::vector<std::pair<uint32_t, std::string>> walked;
    // The walk follows file positions but resolves an id to its winning row, so id 5 comes up
    // twice, both times as Elwynn Forest. Six rows give five entries because the nameless one is
    // dropped.
    for (const auto& [id, row] : a->iter()) walked.emplace_back(id, row->name);
    EXPECT_EQ(walked, (std::vector<std::pair<uint32_t, std::string>>{
                          {5, "Elwynn Forest"}, {6, "Kalimdor"}, {8, "Azeroth"}, {9, "Kalimdor Again"}, {5, "Elwynn Forest"}}));
    EXPECT_EQ(a->get(5)->name, "Elwynn Forest");
    EXPECT_EQ(a->get(7), nullptr);
    // two whole-continent rows for map 1: the first in file order, every run
    EXPECT_EQ(a->continent(1)->first, 6u);
    // Row 5 is also on map 0 and comes earlier, but its area is 12, so it does not stand for the
    // continent.
    EXPECT_EQ(a->continent(0)->first, 8u);
    EXPECT_FALSE(a->continent(3));

    auto o = world_map_overlay::load_world_map_overlay_catalog(data.chain());
    ASSERT_TRUE(o) << o.error().to_string();
    ASSERT_EQ(o->for_area(5).size(), 2u);
    EXPECT_EQ(o->for_area(5)[0].texture_name, "Goldshire");
    EXPECT_EQ(o->for_area(5)[0].hit_rect_right, 6u);
    EXPECT_EQ(o->for_area(5)[0].texture_width, 256u);
    // An overlay without a texture name is kept, unlike an area without a name.
    EXPECT_EQ(o->for_area(5)[1].texture_name, "");
    EXPECT_EQ(o->for_area(5)[1].area_ids[1], 14u);
    EXPECT_TRUE(o->for_area(77).empty());
    // The length counts overlays across pages: two for page 5 and one for page 6.
    EXPECT_EQ(o->len(), 3u);
    EXPECT_EQ(world_map_overlay::WorldMapOverlayCatalog{}.len(), 0u);

    // This chain opens but holds none of the tables, so each loader must fail and name its own
    // table.
    quarnel_fixtures::MemoryChain empty({{"x", quarnel_fixtures::text_bytes("x")}});
    EXPECT_EQ(world_map_continent::load_world_map_continent_catalog(empty.chain()).error().message(),
              "reading WorldMapContinent.dbc");
    EXPECT_EQ(world_map_area::load_world_map_area_catalog(empty.chain()).error().message(), "reading WorldMapArea.dbc");
    EXPECT_EQ(world_map_overlay::load_world_map_overlay_catalog(empty.chain()).error().message(),
              "reading WorldMapOverlay.dbc");
}

TEST(WorldMap, ZoneMapsMustHoldTheWholeGrid) {
    // A grid is 128 x 128 cells of 4 bytes, 65536 in all. Cells are little-endian: the last four
    // bytes are 01 00 00 02, which read as 0x02000001.
    std::vector<uint8_t> grid(65536, 0);
    grid[0] = 0x0A;
    grid[65532] = 0x01;
    grid[65535] = 0x02;
    quarnel_fixtures::MemoryChain data({{"Interface\\WorldMap\\Elwynn.zmp", grid},
                                {"Interface\\WorldMap\\Short.zmp", std::vector<uint8_t>(65535)},
                                {"Interface\\WorldMap\\Long.zmp", std::vector<uint8_t>(65540)}});
    auto cells = zone_map::load_zone_map(data.chain(), "Elwynn");
    ASSERT_TRUE(cells);
    ASSERT_EQ(cells->size(), 16384u);
    EXPECT_EQ((*cells)[0], 10u);
    EXPECT_EQ(cells->back(), 0x02000001u);
    EXPECT_EQ(zone_map::load_zone_map(data.chain(), "Short").error().message(),
              "Interface\\WorldMap\\Short.zmp: expected 65536 bytes (128\u00D7128 u32), got 65535");
    // One extra cell is refused as well, so the size must match exactly, not merely reach 65536.
    EXPECT_FALSE(zone_map::load_zone_map(data.chain(), "Long"));
    EXPECT_EQ(zone_map::load_zone_map(data.chain(), "Nowhere").error().message(),
              "reading Interface\\WorldMap\\Nowhere.zmp");
}

}  // namespace
