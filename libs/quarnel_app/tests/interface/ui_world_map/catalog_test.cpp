// The world map's catalogue from small world-map tables: continents and their zones in name
// order, the zone bitmaps by zone number, the world-view rectangles, overlays with their area
// bits, the maps with a page of their own; and its seeding into interfaces from an archive chain,
// once built and then only handed out again.
#include "quarnel_app/interface/ui_world_map/catalog.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/world_map.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::ui_world_map {
namespace {

namespace fm = quarnel_formats;
using fm::area_table::AreaTableCatalog;
using fm::area_table::AreaTableRow;
using fm::world_map_area::WorldMapArea;
using fm::world_map_continent::WorldMapContinent;
using fm::world_map_overlay::WorldMapOverlay;

// Map 489 never gets a row with area 0 in these tables, so its rows must come out as pages of
// their own instead of as zones of a continent.
constexpr uint32_t kEast = 0, kWest = 1, kGulch = 489;

// Each row is put on map 0 whatever its parent. The parent id is what lets a sub-zone resolve to
// its zone, and the bit is what an overlay collects for that area.
AreaTableRow area_row(std::string name, uint32_t parent, uint32_t bit) {
    return {.name = std::move(name), .map_id = kEast, .parent_id = parent, .explore_bit = bit};
}

// Map 0 is a continent with five zones (two named alike but for case, one without an AreaTable
// row, one whose name lower-cases past the ASCII letters); map 1 a continent without zones or
// placement; map 489 has two rows of its own and no continent row.
struct Tables {
    fm::world_map_area::WorldMapAreaCatalog areas;
    fm::world_map_continent::WorldMapContinentCatalog placements;
    fm::world_map_overlay::WorldMapOverlayCatalog overlays;
    // Areas 87 and 88 form a chain, 88 to 87 to 12, to tell one parent step from two. Area 500 has
    // a row but no zone, while area 99 is a zone without a row. The accented name is split into
    // two literals because the hex escape would otherwise take in the following c, itself a hex
    // digit.
    AreaTableCatalog area_table = AreaTableCatalog::from_rows({
        {12, area_row("Elwynn Forest", 0, 10)},
        {1, area_row("dun Morogh", 0, 11)},
        {2, area_row("Dun Morogh", 0, 12)},
        {7, area_row("\xC3\x89" "clat", 0, 13)},  // "Éclat"
        {87, area_row("Goldshire", 12, 40)},
        {88, area_row("Lion's Pride", 87, 41)},
        {500, area_row("Elsewhere", 0, 42)},
    });
    fm::maps::MapCatalog maps;

    Tables() {
        // The numbers after the name are map id, area id, then the left, right, top and bottom
        // bounds. Area 0 marks the row of a whole continent. Rows 20 and 21 are mixed in among
        // those of map 0, so grouping has to go by map id and not by neighbouring rows.
        areas.add(1, {"Azeroth", kEast, 0, 1000, -1000, 2000, -2000});
        areas.add(2, {"Elwynn", kEast, 12, 10, -10, 20, -20});
        areas.add(20, {"Gulch", kGulch, 3277, 5, -5, 5, -5});
        areas.add(3, {"Dun", kEast, 1, 1, -1, 1, -1});
        areas.add(4, {"DunCaps", kEast, 2, 2, -2, 2, -2});
        areas.add(10, {"Kalimdor", kWest, 0, 3000, -3000, 3000, -3000});
        areas.add(5, {"Zeta", kEast, 99, 3, -3, 3, -3});
        areas.add(6, {"Eclat", kEast, 7, 4, -4, 4, -4});
        areas.add(21, {"GulchNorth", kGulch, 3278, 6, -6, 6, -6});
        placements.by_map[kEast] = {.map_id = kEast, .left_boundary = 0, .right_boundary = 61, .top_boundary = 0,
                                    .bottom_boundary = 40, .offset_x = 0.6875f, .offset_y = 11.125f, .scale = 1.0f};
        // Of the four area ids, 87 and 12 have AreaTable rows and give bits 40 and 10. The 0 is an
        // empty slot and 4444 has no row, so neither may add a bit.
        WorldMapOverlay goldshire{.texture_name = "Goldshire", .area_ids = {87, 0, 12, 4444}, .world_map_area = 2};
        goldshire.texture_width = 256, goldshire.texture_height = 128, goldshire.offset_x = 30, goldshire.offset_y = 40;
        goldshire.hit_rect_top = 1, goldshire.hit_rect_left = 2, goldshire.hit_rect_bottom = 3, goldshire.hit_rect_right = 4;
        // The key is the WorldMapArea row id, 2 for Elwynn, not its area id 12. The second overlay
        // starts with the unknown area 4444, which costs it the label but not the bit of area 12.
        overlays.by_area[2] = {goldshire, {.texture_name = "Unnamed", .area_ids = {4444, 12, 0, 0}, .world_map_area = 2}};
        // Map 1 is left without a name on purpose, so that Kalimdor has to fall back to its
        // internal name.
        maps.names[kEast] = "Eastern Realm";
    }
    // The result points into this object, so the Tables must outlive it. The cells are moved into
    // the reader instead, so the caller's vector need not stay alive.
    CatalogSources sources(std::vector<uint32_t> east_cells) {
        CatalogSources s{&areas, &placements, &overlays, &area_table, &maps, nullptr};
        // The reader is asked by the continent's internal name. It fails for every name but
        // Azeroth, and its error text is what the warning about Kalimdor's bitmap must end with.
        s.zone_map = [cells = std::move(east_cells)](std::string_view name) -> engine::Result<std::vector<uint32_t>> {
            if (name == "Azeroth") return cells;
            return engine::fail("no such file");
        };
        return s;
    }
};

// Joining the shown name and the internal name lets one comparison check the sort order and also
// tell apart two zones whose names differ only in case.
std::vector<std::string> names_of(const std::vector<WorldMapZoneView>& zones) {
    std::vector<std::string> out;
    for (const auto& z : zones) out.push_back(z.name + "/" + z.file);
    return out;
}

TEST(WorldMapCatalog, ContinentsZonesInNameOrderAndDirectAreas) {
    Tables t;
    // The recent lines outlive a single test, so they are cleared before the build. Otherwise a
    // line left by an earlier one could satisfy the search for the warning below.
    engine::log::clear_recent();
    const BuiltCatalog built = build_world_map_catalog(t.sources(std::vector<uint32_t>(128 * 128, 0)));

    ASSERT_EQ(built.catalog.continents.size(), 2u);
    const WorldMapContinentView& east = built.catalog.continents[0];
    EXPECT_EQ(east.name, "Eastern Realm") << "the Map.dbc name";
    EXPECT_EQ(east.file, "Azeroth");
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(east.bounds, (quarnel_ui::script::worldmap::WorldBounds{1000, -1000, 2000, -2000}));
    // Lower-cased names compared byte by byte; names equal but for case keep table order; a zone
    // without an AreaTable row goes by its internal name.
    EXPECT_EQ(names_of(east.zones), (std::vector<std::string>{"dun Morogh/Dun", "Dun Morogh/DunCaps",
                                                              "Elwynn Forest/Elwynn", "Zeta/Zeta",
                                                              "\xC3\x89" "clat/Eclat"}));
    // The data list runs parallel to the catalogue: the same index means the same continent and
    // the same zone in both. Area 12 is therefore at index 2 here, just as Elwynn Forest is in the
    // name list.
    const ContinentEntry& east_entry = built.data.continents[0];
    EXPECT_EQ(east_entry.map_id, kEast);
    ASSERT_EQ(east_entry.zones.size(), 5u);
    std::vector<uint32_t> zone_areas;
    for (const ZoneEntry& z : east_entry.zones) zone_areas.push_back(z.area_id);
    EXPECT_EQ(zone_areas, (std::vector<uint32_t>{1, 2, 12, 99, 7}));
    EXPECT_EQ(east_entry.zones[2].bounds, (LocBounds{10, -10, 20, -20}));
    EXPECT_TRUE(east_entry.has_placement);
    EXPECT_EQ(east_entry.offset, (std::array<float, 2>{0.6875f, 11.125f}));
    EXPECT_EQ(east_entry.scale, 1.0f);

    const WorldMapContinentView& west = built.catalog.continents[1];
    EXPECT_EQ(west.name, "Kalimdor") << "no Map.dbc name: the internal name";
    EXPECT_TRUE(west.zones.empty());
    EXPECT_EQ(west.world_rect, (std::array<float, 4>{0, 0, 0, 0})) << "no placement row";
    EXPECT_TRUE(west.zone_grid.empty()) << "its bitmap could not be read";
    EXPECT_FALSE(built.data.continents[1].has_placement);
    EXPECT_EQ(built.data.continents[1].scale, 0.0f);
    bool warned = false;
    for (const std::string& line : engine::log::recent())
        warned |= line.ends_with("world map: no zone bitmap for Kalimdor: no such file");
    EXPECT_TRUE(warned);

    // The rows of a map without a continent row, each its own page keyed by its row id.
    ASSERT_EQ(built.data.direct_areas.size(), 2u);
    EXPECT_EQ(built.data.direct_areas[0].row_id, 20u);
    EXPECT_EQ(built.data.direct_areas[1].row_id, 21u);
    EXPECT_EQ(built.data.direct_areas[1].map_id, kGulch);
    EXPECT_EQ(built.data.direct_areas[1].view.name, "GulchNorth");
    EXPECT_EQ(built.data.direct_areas[1].bounds, (LocBounds{6, -6, 6, -6}));
    // Five counts the zones of the continents alone; the two pages of map 489 are not included.
    EXPECT_EQ(built.zone_count, 5u);
}

TEST(WorldMapCatalog, WorldViewRectangles) {
    struct Case {
        const char* what;
        WorldMapContinent row;
        std::array<float, 4> rect;
    };
    // The expected values fit left = (31.3125 + offset_x + scale * (tile - 32)) / 62.625, and the
    // same vertically with 20.875 and 41.75. The right and bottom edges use the boundary tile plus
    // one. In the first case 31.3125 + 0.6875 - 32 gives 0 and tile 62 gives 62 / 62.625. In the
    // second, tile 34 at half scale gives 32.3125 / 62.625, while bottom tile 31 plus one meets
    // top tile 32, so the height is zero.
    const Case cases[] = {
        {"scale 1, offsets cancelling the page's margins",
         {.left_boundary = 0, .right_boundary = 61, .top_boundary = 0, .bottom_boundary = 40, .offset_x = 0.6875f,
          .offset_y = 11.125f, .scale = 1.0f},
         {0.0f, 0.0f, 62.0f / 62.625f, 41.0f / 41.75f}},
        {"half scale around the middle tile",
         {.left_boundary = 32, .right_boundary = 33, .top_boundary = 32, .bottom_boundary = 31, .scale = 0.5f},
         {0.5f, 0.5f, 32.3125f / 62.625f, 0.5f}},
    };
    for (const Case& c : cases) {
        const auto got = world_map_rect(c.row);
        for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.rect[i], 1e-6) << c.what << " [" << i << "]";
    }
}

TEST(WorldMapCatalog, ZoneBitmapCellsNameZonesByNumber) {
    const Tables t;
    // Zone numbers are positions in this list counted from 1, with 0 left for no zone. Area 12
    // stands third and so is number 3. The order is the name order the catalogue gives its zones.
    const std::vector<uint32_t> zone_areas = {1, 2, 12, 99, 7};
    struct Case {
        const char* what;
        uint32_t cell;
        uint16_t zone;
    };
    // A cell is looked up as it stands first, then by its parent. 87 finds 12 through its parent,
    // but 88 only reaches 87, which is no zone, and gives 0. 99 matches directly and so needs no
    // AreaTable row.
    const Case cases[] = {
        {"a zone", 12, 3},
        {"a sub-zone: its parent zone", 87, 3},
        {"a sub-zone of a sub-zone: one step only", 88, 0},
        {"an area that is no zone of the continent", 500, 0},
        {"a zone without an AreaTable row", 99, 4},
        {"nothing", 0, 0},
        {"the last zone", 7, 5},
    };
    std::vector<uint32_t> cells;
    for (const Case& c : cases) cells.push_back(c.cell);
    const std::vector<uint16_t> got = zone_bitmap(cells, zone_areas, &t.area_table);
    ASSERT_EQ(got.size(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(got[i], cases[i].zone) << cases[i].what;

    // The whole grid of the continent, in file order.
    Tables u;
    // Area 500 fills the grid with cells that give 0, so the two marked corners stand out. The
    // first cell, 87, must become 3 and the last, 7, must become 5; a transposed or reversed grid
    // with both corners swapped would show here.
    std::vector<uint32_t> grid(128 * 128, 500);
    grid[0] = 87, grid[128 * 128 - 1] = 7;
    const BuiltCatalog built = build_world_map_catalog(u.sources(grid));
    const auto& east = built.catalog.continents[0].zone_grid;
    ASSERT_EQ(east.size(), 128u * 128u);
    EXPECT_EQ(east.front(), 3);
    EXPECT_EQ(east[1], 0);
    EXPECT_EQ(east.back(), 5);
}

TEST(WorldMapCatalog, OverlaysCarryTheirTexturePathAreaBitsAndLabel) {
    Tables t;
    // An empty bitmap is enough here, since the overlays do not depend on it.
    const BuiltCatalog built = build_world_map_catalog(t.sources({}));
    // Index 2 is Elwynn's place in the name order. The file name is asserted next, so a change in
    // sorting stops the test here and not with puzzling overlay mismatches.
    const WorldMapZoneView& elwynn = built.catalog.continents[0].zones[2];
    ASSERT_EQ(elwynn.file, "Elwynn");
    EXPECT_EQ(elwynn.area_id, 12u);
    ASSERT_EQ(elwynn.overlays.size(), 2u);
    const auto& first = elwynn.overlays[0];
    EXPECT_EQ(first.texture, "Interface\\WorldMap\\Elwynn\\Goldshire");
    // The bits follow the order of the overlay's area ids, 87 before 12, and are not sorted.
    EXPECT_EQ(first.explore_bits, (std::vector<uint32_t>{40, 10})) << "0 and areas AreaTable lacks are left out";
    EXPECT_EQ(first.label, "Goldshire");
    EXPECT_EQ(first.hit_rect, (std::array<uint32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(first.texture_width, 256u);
    EXPECT_EQ(first.texture_height, 128u);
    EXPECT_EQ(first.offset_x, 30u);
    EXPECT_EQ(first.offset_y, 40u);
    const auto& second = elwynn.overlays[1];
    EXPECT_EQ(second.explore_bits, (std::vector<uint32_t>{10}));
    EXPECT_FALSE(second.label) << "its first area is not in AreaTable";
    EXPECT_TRUE(built.catalog.continents[0].zones[0].overlays.empty());
}

// ---- seeding from an archive chain ----------------------------------------------------------------

std::vector<uint8_t> area_file() {
    // The writer is given the column count, and a row must supply that many values: id, map, area,
    // name and the four bounds.
    quarnel_fixtures::DbcWriter w(8);
    w.row({1, kEast, 0, "Azeroth", 1000.0f, -1000.0f, 2000.0f, -2000.0f});
    w.row({2, kEast, 12, "Elwynn", 10.0f, -10.0f, 20.0f, -20.0f});
    w.row({20, kGulch, 3277, "Gulch", 5.0f, -5.0f, 5.0f, -5.0f});
    return w.bytes();
}
std::vector<uint8_t> continent_file() {
    quarnel_fixtures::DbcWriter w(13);
    w.row({1, kEast, 0, 61, 0, 40, 0.6875f, 11.125f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f});
    return w.bytes();
}
std::vector<uint8_t> overlay_file() {
    quarnel_fixtures::DbcWriter w(17);
    // The second value, 2, is the id of the Elwynn row in area_file, which is what ties this
    // overlay to that zone.
    w.row({1, 2, 12, 0, 0, 0, 0, 0, "Goldshire", 256, 128, 1, 2, 3, 4, 5, 6});
    return w.bytes();
}
std::vector<uint8_t> zone_file(uint32_t area) {
    std::vector<uint8_t> bytes(128 * 128 * 4, 0);
    // A cell takes four bytes, low byte first, and just the low byte is written. The area passed
    // in must therefore stay below 256.
    for (size_t i = 0; i < bytes.size(); i += 4) bytes[i] = uint8_t(area);
    return bytes;
}

struct SeedWorld {
    quarnel_fixtures::MemoryChain data;
    engine::World world;
    quarnel_ui::script::UiScript vm = std::move(*quarnel_ui::script::UiScript::create());

    explicit SeedWorld(std::vector<quarnel_fixtures::NamedBytes> files) : data(std::move(files)) {
        world.insert_resource(quarnel_assets::WorldAssets(data.shared()));
        // The map catalogue is empty, so the continent goes by its internal name; that is why the
        // script below reads Azeroth.
        world.insert_resource(quarnel_world::terrain::MapCatalogRes{std::make_shared<fm::maps::MapCatalog>()});
        world.insert_resource(area::AreaTableRes{AreaTableCatalog::from_rows({{12, area_row("Elwynn Forest", 0, 10)}})});
    }
    std::string lua(std::string_view code) {
        auto v = vm.eval_string(code);
        // A failed evaluation comes back as text, so a comparison with the expected value fails
        // and prints the script's message.
        return v ? *v : "error: " + v.error().message;
    }
    size_t lines_containing(std::string_view text) {
        size_t n = 0;
        for (const std::string& line : engine::log::recent()) n += line.find(text) != std::string::npos;
        return n;
    }
};

std::vector<quarnel_fixtures::NamedBytes> all_files() {
    // There is one continent here, so one bitmap is enough. Its cells all hold area 12, the sole
    // zone, and must come out as number 1.
    return {{"DBFilesClient\\WorldMapArea.dbc", area_file()},
            {"DBFilesClient\\WorldMapContinent.dbc", continent_file()},
            {"DBFilesClient\\WorldMapOverlay.dbc", overlay_file()},
            {"Interface\\WorldMap\\Azeroth.zmp", zone_file(12)}};
}

TEST(SeedWorldMapCatalog, BuildsOnceFromTheChainAndHandsTheSameCatalogueToEveryInterface) {
    SeedWorld s(all_files());
    engine::log::clear_recent();
    seed_world_map_catalog(s.world, s.vm);
    ASSERT_TRUE(s.world.res<WorldMapCatalog>());
    ASSERT_TRUE(s.world.res<WorldMapUiData>());
    // The escaped bytes are a long dash in UTF-8. The one instance map is the Gulch row, whose map
    // has no continent row.
    EXPECT_EQ(s.lines_containing("world map: catalog \xE2\x80\x94 1 continents, 1 zones, 1 instance maps"), 1u);
    // This is a copy, not a reference, so the comparison after the second seeding is made against
    // the state before it.
    const WorldMapCatalog first = *s.world.res<WorldMapCatalog>();
    ASSERT_EQ(first.continents.size(), 1u);
    EXPECT_EQ(first.continents[0].zone_grid, std::vector<uint16_t>(128 * 128, 1));
    EXPECT_EQ(first.continents[0].zones[0].overlays.size(), 1u);
    EXPECT_EQ(s.lua("return table.concat({GetMapContinents()}, ',')"), "Azeroth");
    EXPECT_EQ(s.lua("return table.concat({GetMapZones(1)}, ',')"), "Elwynn Forest");

    // A second interface: nothing logged, nothing rebuilt, the same lists handed over.
    quarnel_ui::script::UiScript second = std::move(*quarnel_ui::script::UiScript::create());
    engine::log::clear_recent();
    seed_world_map_catalog(s.world, second);
    EXPECT_TRUE(engine::log::recent().empty());
    EXPECT_EQ(s.world.res<WorldMapCatalog>()->continents, first.continents);
    auto zones = second.eval_string("return table.concat({GetMapZones(1)}, ',')");
    ASSERT_TRUE(zones);
    EXPECT_EQ(*zones, "Elwynn Forest");
}

TEST(SeedWorldMapCatalog, AMissingTableLogsOnceAndLeavesNothingUntilALaterTry) {
    struct Case {
        const char* missing;
        const char* line;
    };
    // The bitmap is not among these cases: without it a continent merely has an empty zone grid,
    // whereas a missing table stops the whole build.
    const Case cases[] = {
        {"DBFilesClient\\WorldMapArea.dbc", "world map: DBC load failed, map window disabled: reading WorldMapArea.dbc"},
        {"DBFilesClient\\WorldMapContinent.dbc",
         "world map: DBC load failed, map window disabled: reading WorldMapContinent.dbc"},
        {"DBFilesClient\\WorldMapOverlay.dbc",
         "world map: DBC load failed, map window disabled: reading WorldMapOverlay.dbc"},
    };
    for (const Case& c : cases) {
        std::vector<quarnel_fixtures::NamedBytes> files;
        for (auto& f : all_files())
            if (f.first != c.missing) files.push_back(std::move(f));
        SeedWorld s(std::move(files));
        engine::log::clear_recent();
        seed_world_map_catalog(s.world, s.vm);
        EXPECT_FALSE(s.world.res<WorldMapCatalog>()) << c.missing;
        EXPECT_FALSE(s.world.res<WorldMapUiData>()) << c.missing;
        EXPECT_EQ(s.lines_containing(c.line), 1u) << c.missing;
        EXPECT_EQ(s.lua("return GetMapContinents() == nil and 'none' or 'some'"), "none") << c.missing;
    }

    // Without the area table nothing is tried and nothing logged; once it is there the build runs.
    SeedWorld s(all_files());
    // The table is kept so that it can be put back below. The second call must then build, which
    // shows that the early return left nothing behind to block a later try.
    auto area_table = s.world.remove_resource<area::AreaTableRes>();
    engine::log::clear_recent();
    seed_world_map_catalog(s.world, s.vm);
    EXPECT_FALSE(s.world.res<WorldMapCatalog>());
    EXPECT_TRUE(engine::log::recent().empty());
    s.world.insert_resource(std::move(*area_table));
    seed_world_map_catalog(s.world, s.vm);
    EXPECT_TRUE(s.world.res<WorldMapCatalog>());
}

}  // namespace
}  // namespace quarnel_app::ui_world_map
