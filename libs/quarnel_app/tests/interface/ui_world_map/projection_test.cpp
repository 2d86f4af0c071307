// The projection of a world position onto the page the world map shows: a direct area's, a zone's
// or a continent's page by its bounds, the world view by the continent's placement, and nothing
// for a page of another map or one the catalogue does not hold.
#include "quarnel_app/interface/ui_world_map/projection.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace quarnel_app::ui_world_map {
namespace projection_test {
namespace {

// Map 369 has direct areas but no continent, so the world view can find no placement for it.
constexpr uint32_t kKalimdor = 1, kGulch = 489, kDeeprun = 369;

// Selections count continents and zones from 1, so the placed continent is 1 and the other 2;
// continent 0 means the world view. Direct areas are picked by row id instead, 7 or 9.
WorldMapUiData catalogue() {
    ContinentEntry placed;
    placed.map_id = kKalimdor;
    placed.bounds = {1000, -1000, 2000, -2000};
    placed.zones = {{.bounds = {100, -100, 100, -100}, .area_id = 14}};
    placed.has_placement = true;
    // The offsets are a tenth of the world view's 62.625 by 41.75 tiles, so they move a point by
    // 0.1 to the right and 0.1 up.
    placed.offset = {6.2625f, -4.175f};
    placed.scale = 0.5f;
    ContinentEntry unplaced;
    unplaced.map_id = kGulch;
    unplaced.bounds = {200, 0, 200, 0};
    WorldMapUiData data;
    data.continents = {placed, unplaced};
    DirectAreaEntry tram;
    tram.row_id = 7;
    tram.map_id = kDeeprun;
    tram.bounds = {40, -40, 40, -40};
    DirectAreaEntry flat = tram;  // a page without width: nothing is on it
    flat.row_id = 9;
    flat.bounds = {40, 40, 40, -40};
    data.direct_areas = {tram, flat};
    return data;
}

TEST(ProjectOnDisplayed, PlacesAPositionOnTheShownPageOfItsMap) {
    const WorldMapUiData data = catalogue();
    struct Case {
        const char* what;
        WorldMapSelection selection;
        uint32_t map;
        float x, y;
        std::optional<MapPoint> expected;
    };
    // On a page, u runs along game y and v along game x, both falling from left to right and from
    // top to bottom. For the zone, u = (100 + 10) / 200 = 0.55 and v = (100 + 20) / 200 = 0.6. Off
    // the page the result is (0, 0), which differs from no result at all: that is for a wrong map
    // or a missing entry.
    const Case cases[] = {
        {"a zone page", {.continent = 1, .zone = 1}, kKalimdor, -20, -10, MapPoint{0.55f, 0.6f}},
        {"off the zone's page", {.continent = 1, .zone = 1}, kKalimdor, 500, 0, MapPoint{0, 0}},
        {"the continent's own page", {.continent = 1, .zone = 0}, kKalimdor, 1000, 500, MapPoint{0.25f, 0.25f}},
        {"a zone the continent lacks", {.continent = 1, .zone = 2}, kKalimdor, 0, 0, std::nullopt},
        {"a continent the catalogue lacks", {.continent = 3, .zone = 0}, kKalimdor, 0, 0, std::nullopt},
        {"another map's continent", {.continent = 2, .zone = 0}, kKalimdor, 0, 0, std::nullopt},
        {"a direct area", {.direct = 7}, kDeeprun, 20, 20, MapPoint{0.25f, 0.25f}},
        {"a direct area of another map", {.direct = 7}, kKalimdor, 20, 20, std::nullopt},
        {"a direct area the catalogue lacks", {.direct = 8}, kDeeprun, 20, 20, std::nullopt},
        {"a direct area without width", {.direct = 9}, kDeeprun, 20, 40, MapPoint{0, 0}},
        // 0.5 + 6.2625 / 62.625 - 0.5 * 3340 / 33400 = 0.55; 0.5 - 4.175 / 41.75 - 0.5 * (-2226.6667) / 22266.667 = 0.45
        {"the world view", {.continent = 0}, kKalimdor, -2226.6667f, 3340, MapPoint{0.55f, 0.45f}},
        {"the world view, not clamped", {.continent = 0}, kKalimdor, 0, -66800, MapPoint{1.6f, 0.4f}},
        {"the world view without a placement", {.continent = 0}, kGulch, 0, 0, std::nullopt},
        {"the world view of a map no continent has", {.continent = 0}, kDeeprun, 0, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<MapPoint> got = project_on_displayed(data, c.selection, c.map, c.x, c.y);
        // Presence is asserted first because the lines below read both values. Once they agree, an
        // absent result means the case is done.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (!got) continue;
        EXPECT_NEAR(got->u, c.expected->u, 1e-5) << c.what;
        EXPECT_NEAR(got->v, c.expected->v, 1e-5) << c.what;
    }
}

}  // namespace
}  // namespace projection_test
}  // namespace quarnel_app::ui_world_map
