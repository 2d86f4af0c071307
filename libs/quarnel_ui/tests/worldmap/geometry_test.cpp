// The world map's geometry: the zone grid cell under a map point, the highlight and labels the map
// shows under the mouse on the 1002 x 668 canvas, and what a click on the map selects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/worldmap/state.hpp"
#include "quarnel_ui/script/worldmap/worldmap.hpp"
#include "quarnel_ui/tests/worldmap/map_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using worldmap::WorldMapSelection;
using worldmap::WorldMapState;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// One continent whose grid cell i holds i + 1, so that grid_area answers the cell index it read
// plus one. Its bounds are the worked example: left 4000, right -4000, top 2000, bottom -6000.
WorldMapState indexed_grid() {
    WorldMapState state;
    worldmap::WorldMapContinentView c;
    c.bounds = {4000, -4000, 2000, -6000};
    c.zone_grid.resize(worldmap::kZoneGridCells);
    for (size_t i = 0; i < c.zone_grid.size(); ++i) c.zone_grid[i] = uint16_t(i + 1);
    c.zones.resize(2);
    c.zones[0].bounds = {4000, 1000, 2000, 0};
    c.zones[1].bounds = {5, 5, 2000, 0};  // no width
    state.continents = {c};
    state.selection = WorldMapSelection{1, 0, std::nullopt};
    return state;
}

std::optional<size_t> cell_index(const WorldMapState& state, float u, float v) {
    const std::optional<uint16_t> cell = worldmap::grid_area(state, u, v);
    if (!cell) return std::nullopt;
    return size_t(*cell) - 1;
}

TEST(WorldMapGrid, PointsFindTheirCellAndOffMapPointsLieOnTheNearestEdge) {
    const WorldMapState state = indexed_grid();
    struct Case {
        float u, v;
        std::optional<size_t> want;
    };
    const Case cases[] = {
        {0.5f, 0.5f, 64 + 128 * 71},  // y 0, x -2000: fy 0.5, fx 0.55859375
        {0, 0, 49 + 128 * 56},        // y 4000, x 2000
        {1, 1, 79 + 128 * 86},        // y -4000, x -6000
        {-5, 0.5f, 49 + 128 * 71},    // left of the map: its left edge
        {kNaN, 0.5f, 49 + 128 * 71},  // NaN counts as the near edge
        {0.5f, 7, 64 + 128 * 86},     // below the map: its bottom edge
        {0.5f, -1, 64 + 128 * 56},
    };
    for (const Case& c : cases) EXPECT_EQ(cell_index(state, c.u, c.v), c.want) << c.u << "," << c.v;

    // A zone view measures the zone's bounds.
    WorldMapState zone = state;
    zone.selection.zone = 1;
    EXPECT_EQ(cell_index(zone, 0, 0), 49u + 128 * 56);
    EXPECT_EQ(cell_index(zone, 1, 1), 60u + 128 * 64);
}

TEST(WorldMapGrid, NoCellWithoutAContinentGridBoundsOrWorld) {
    const WorldMapState base = indexed_grid();
    struct Case {
        const char* what;
        void (*change)(WorldMapState&);
    };
    const Case cases[] = {
        {"world view", [](WorldMapState& s) { s.selection = {}; }},
        {"direct key", [](WorldMapState& s) { s.selection.direct = 7; }},
        {"continent out of range", [](WorldMapState& s) { s.selection.continent = 2; }},
        {"zone out of range", [](WorldMapState& s) { s.selection.zone = 3; }},
        {"zone without width", [](WorldMapState& s) { s.selection.zone = 2; }},
        {"no height", [](WorldMapState& s) { s.continents[0].bounds.bottom = s.continents[0].bounds.top; }},
        {"empty grid", [](WorldMapState& s) { s.continents[0].zone_grid.clear(); }},
        {"grid shorter than the cell", [](WorldMapState& s) { s.continents[0].zone_grid.resize(9152); }},
        {"empty cell", [](WorldMapState& s) { s.continents[0].zone_grid[9152] = 0; }},
        {"map off the world", [](WorldMapState& s) { s.continents[0].bounds = {40000, 30000, 2000, -6000}; }},
    };
    for (const Case& c : cases) {
        WorldMapState state = base;
        c.change(state);
        EXPECT_EQ(worldmap::grid_area(state, 0.5f, 0.5f), std::nullopt) << c.what;
    }
    // The grid itself stays readable right up to its last cell.
    WorldMapState shorter = base;
    shorter.continents[0].zone_grid.resize(9153);
    EXPECT_EQ(cell_index(shorter, 0.5f, 0.5f), 9152u);
}

TEST(WorldMapHighlight, ZonePicturesOverTheContinent) {
    MapHost t;
    t.eval("SetMapZoom(1)");
    const Call cases[] = {
        // 3000 x 2000 yards: 128 x 2000 / 3000 = 85.3 of a 128-pixel texture.
        {"UpdateMapHighlight(0.25, 0.5)", "Elwynn Forest,Elwynn,1,0.6640625,0.375,0.25,0,0"},
        {"UpdateMapHighlight(0.5, 0.5)", "Westfall,Westfall,1,1,0.5,0.5,0.5,0.25"},
        {"UpdateMapHighlight('0.5', '0.5')", "Westfall,Westfall,1,1,0.5,0.5,0.5,0.25"},
        {"UpdateMapHighlight(0.5, 0.9)", "nil,nil,0,0,0,0,0,0"},  // an empty cell
        {"UpdateMapHighlight(0.5)", "error: runtime error: bad argument #2 (number expected, got no value)"},
    };
    for (const auto& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;

    const Call nothing[] = {
        {"SetMapZoom(0)", "nil,nil,0,0,0,0,0,0"},  // the world view
        {"SetMapZoom(3)", "nil,nil,0,0,0,0,0,0"},  // clamped to Kalimdor, which has no grid
    };
    for (const auto& c : nothing) {
        t.eval(c.call);
        EXPECT_EQ(t.answer("UpdateMapHighlight(0.25, 0.5)"), c.want) << c.call;
    }
    t.host.sync_world_map_to_player_zone(1, 0, 40);
    EXPECT_EQ(t.answer("UpdateMapHighlight(0.25, 0.5)"), "nil,nil,0,0,0,0,0,0") << "a direct area";
}

TEST(WorldMapHighlight, ExploredOverlaysAndNeighboursLabelAZoneView) {
    MapHost t;
    t.eval("SetMapZoom(1, 1)");
    const Call cases[] = {
        {"UpdateMapHighlight(0.55, 0.75)", "Goldshire,nil,0,0,0,0,0,0"},  // the unlabelled one is passed over
        {"UpdateMapHighlight(0.598, 0.75)", "Goldshire,nil,0,0,0,0,0,0"},  // pixel 600 of 1002
        {"UpdateMapHighlight(0.6, 0.75)", "nil,nil,0,0,0,0,0,0"},
        {"UpdateMapHighlight(0.55, 0.49)", "nil,nil,0,0,0,0,0,0"},  // above pixel row 334 of 668
        {"UpdateMapHighlight(0.5, 0.1497006)", "nil,nil,0,0,0,0,0,0"},  // on the flat one
        {"UpdateMapHighlight(1, 0.2)", "Westfall,nil,0,0,0,0,0,0"},     // the neighbour past the edge
        {"UpdateMapHighlight(0, 0.2)", "nil,nil,0,0,0,0,0,0"},          // the shown zone itself
    };
    for (const auto& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;

    // The whole-canvas overlay needs bit 40, in the second explored word.
    t.host.set_world_map_explored({1u << 3, 1u << 8});
    EXPECT_EQ(t.answer("UpdateMapHighlight(0.2, 0.2)"), "Hidden,nil,0,0,0,0,0,0");
    EXPECT_EQ(t.answer("UpdateMapHighlight(0.55, 0.75)"), "Goldshire,nil,0,0,0,0,0,0") << "stored order wins";
    t.host.set_world_map_explored({});
    EXPECT_EQ(t.answer("UpdateMapHighlight(0.55, 0.75)"), "nil,nil,0,0,0,0,0,0") << "nothing explored";
}

TEST(WorldMapHighlight, AZoneOfExtremeShapeGetsAWholeTexture) {
    worldmap::WorldMapContinentView continent = eastern();
    worldmap::WorldMapZoneView tall;
    tall.bounds = {1, 0, 1e30f, 0};  // the used height saturates at the largest signed 64-bit value
    const std::optional<worldmap::ZoneHover> picture = worldmap::continent_hover(continent, tall);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->texture_fraction, 1.0);
    tall.bounds = {1, 1, 1, 0};
    EXPECT_EQ(worldmap::continent_hover(continent, tall), std::nullopt) << "no width";
}

TEST(WorldMapClick, TheWorldViewPicksTheFirstContinentUnderThePoint) {
    struct Case {
        const char* click;
        WorldMapSelection want;
        size_t updates;
    };
    const Case cases[] = {
        {"ProcessMapClick(0.5, 0.5)", {1, 0, std::nullopt}, 1},  // inside both: the earlier one
        {"ProcessMapClick(0.8, 0.8)", {2, 0, std::nullopt}, 1},
        {"ProcessMapClick(0.1, 0.6)", {1, 0, std::nullopt}, 1},  // edges belong to the rectangle
        {"ProcessMapClick(0.05, 0.5)", {0, 0, std::nullopt}, 0},
        {"ProcessMapClick(0.95, 0.95)", {0, 0, std::nullopt}, 0},
    };
    for (const Case& c : cases) {
        MapHost t;
        EXPECT_EQ(t.eval(c.click), "") << c.click;
        EXPECT_EQ(t.selection(), c.want) << c.click;
        EXPECT_EQ(t.take_updates(), c.updates) << c.click;
    }
}

TEST(WorldMapClick, AContinentOrZoneViewShowsTheZoneUnderThePoint) {
    struct Case {
        const char* shown;
        const char* click;
        WorldMapSelection want;
        size_t updates;
    };
    const Case cases[] = {
        {"SetMapZoom(1)", "ProcessMapClick(0.25, 0.5)", {1, 1, std::nullopt}, 1},
        {"SetMapZoom(1)", "ProcessMapClick(0.5, 0.5)", {1, 2, std::nullopt}, 1},
        {"SetMapZoom(1)", "ProcessMapClick(0.5, 0.9)", {1, 0, std::nullopt}, 0},  // an empty cell
        {"SetMapZoom(1, 1)", "ProcessMapClick(0, 0.2)", {1, 1, std::nullopt}, 1},  // the same zone again
        {"SetMapZoom(1, 1)", "ProcessMapClick(1, 0.2)", {1, 2, std::nullopt}, 1},  // the neighbour
        {"SetMapZoom(2)", "ProcessMapClick(0.5, 0.5)", {2, 0, std::nullopt}, 0},   // no grid
    };
    for (const Case& c : cases) {
        MapHost t;
        t.eval(c.shown);
        t.take_updates();
        EXPECT_EQ(t.eval(c.click), "") << c.shown << " " << c.click;
        EXPECT_EQ(t.selection(), c.want) << c.shown << " " << c.click;
        EXPECT_EQ(t.take_updates(), c.updates) << c.shown << " " << c.click;
    }

    MapHost direct;
    direct.host.sync_world_map_to_player_zone(0, 0, 40);
    direct.take_updates();
    direct.eval("ProcessMapClick(0.5, 0.5)");
    EXPECT_EQ(direct.selection(), (WorldMapSelection{0, 0, 40})) << "a direct area takes no clicks";
    EXPECT_EQ(direct.take_updates(), 0u);
    EXPECT_EQ(direct.eval("ProcessMapClick({}, 1)"),
              "error: runtime error: bad argument #1 (number expected, got table)");
}

}  // namespace
}  // namespace quarnel_ui::script::testing
