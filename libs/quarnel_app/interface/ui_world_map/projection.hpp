// The world map's catalogue as the game side keeps it for placing world positions, and the
// projection of a position in the served game's axes (x north, y west, yards) onto the page the
// interface's world map shows. Map coordinates are (u, v): u from the page's left edge (0) to its
// right edge (1), v from its top (0) to its bottom (1); (0, 0) stands for "not on this page".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "quarnel_ui/script/worldmap/state.hpp"

namespace quarnel_app::ui_world_map {

using quarnel_ui::script::worldmap::MapPoint;
using quarnel_ui::script::worldmap::WorldMapSelection;

// A map row's place in the world: LocLeft, LocRight (world y values), LocTop, LocBottom (world x).
using LocBounds = std::array<float, 4>;

// One zone of a continent.
struct ZoneEntry {
    LocBounds bounds{};
    uint32_t area_id = 0;
};

// One continent: its zones in catalogue order and where its page sits on the world view.
struct ContinentEntry {
    std::vector<ZoneEntry> zones{};
    bool has_placement = false;         // the continent has a world-view placement row
    std::array<float, 2> offset{};      // the placement's x and y offset (0 without a row)
    float scale = 0;                    // the placement's scale (0 without a row)
    LocBounds bounds{};
    uint32_t map_id = 0;
};

// A map with a page of its own outside the continents; the interface names it by its row id.
struct DirectAreaEntry {
    quarnel_ui::script::worldmap::WorldMapZoneView view{};
    LocBounds bounds{};
    uint32_t row_id = 0;
    uint32_t map_id = 0;
};

// Continent number n of the interface is element n - 1.
struct WorldMapUiData {
    std::vector<ContinentEntry> continents{};
    std::vector<DirectAreaEntry> direct_areas{};
};

// The position (x, y) on map `map_id` placed on the page `selection` shows: a direct area's or a
// zone's or a continent's page gives (0, 0) for a position off the page; none when the page belongs
// to another map or the selection names nothing the data holds. The world view places the
// continent's map by its placement (none without one) and does not clamp.
[[nodiscard]] std::optional<MapPoint> project_on_displayed(const WorldMapUiData& data,
                                                           const WorldMapSelection& selection, uint32_t map_id,
                                                           float x, float y);

}  // namespace quarnel_app::ui_world_map
