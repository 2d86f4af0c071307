// The world map as the game side stores it in the script model: the continents with their zones,
// the maps outside the continents, what the player has explored, the points of interest, where the
// player and the group are, and which map the interface shows. A position on a shown map is (u, v):
// u from 0 at the map's left edge to 1 at its right edge, v from 0 at the top to 1 at the bottom.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script/worldmap/fwd.hpp"

namespace quarnel_ui::script::worldmap {

// A point on a shown map.
struct MapPoint {
    float u = 0;
    float v = 0;
    bool operator==(const MapPoint&) const = default;
};

// A map's place in the world in yards: left and right are values of the world's second horizontal
// coordinate (y), top and bottom of the first (x). A world position (x, y) lies at
// u = (left - y) / (left - right), v = (top - x) / (top - bottom).
struct WorldBounds {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
    bool operator==(const WorldBounds&) const = default;
};

// One explorable overlay picture of a zone.
struct WorldMapOverlayView {
    std::string texture{};                 // the full texture path
    std::vector<uint32_t> explore_bits{};  // one exploration bit per area the overlay covers
    std::optional<std::string> label{};    // the name of its first area, the hover text
    // top, left, bottom, right in pixels of the 1002 x 668 map canvas
    std::array<uint32_t, 4> hit_rect{};
    uint32_t texture_width = 0;
    uint32_t texture_height = 0;
    uint32_t offset_x = 0;
    uint32_t offset_y = 0;
    bool operator==(const WorldMapOverlayView&) const = default;
};

// One zone of a continent, or the map of an area outside the continents.
struct WorldMapZoneView {
    std::string name{};
    std::string file{};
    std::vector<WorldMapOverlayView> overlays{};
    WorldBounds bounds{};
    uint32_t area_id = 0;  // carried for the game side
    bool operator==(const WorldMapZoneView&) const = default;
};

// Cells of a continent's zone grid: 128 rows of 128.
inline constexpr size_t kZoneGridSide = 128;
inline constexpr size_t kZoneGridCells = kZoneGridSide * kZoneGridSide;

// One continent of the catalogue.
struct WorldMapContinentView {
    std::string name{};
    std::string file{};
    // 128 rows of 128 cells, row after row; a cell holds a 1-based index into `zones`, 0 for none.
    // Empty when the continent has no zone map.
    std::vector<uint16_t> zone_grid{};
    std::vector<WorldMapZoneView> zones{};
    // left, top, right, bottom: where the continent lies on the world view, in its map coordinates
    std::array<float, 4> world_rect{};
    WorldBounds bounds{};
    bool operator==(const WorldMapContinentView&) const = default;
};

// One point of interest on the shown map. Coordinates compare as floats, so a NaN makes two
// landmarks unequal.
struct WorldMapLandmarkView {
    std::string name{};
    std::string description{};  // possibly empty
    uint32_t texture_index = 0;
    float x = 0;
    float y = 0;
    bool operator==(const WorldMapLandmarkView&) const = default;
};

// Which map is shown: the world view (continent 0), a whole continent (zone 0), one zone, or, with
// a direct key, the map of an area outside the continents (then continent and zone are 0).
struct WorldMapSelection {
    uint32_t continent = 0;
    uint32_t zone = 0;
    std::optional<uint32_t> direct{};
    bool operator==(const WorldMapSelection&) const = default;
};

// The player's place in the catalogue: (continent, zone), both 1-based.
struct CatalogPlace {
    uint32_t continent = 0;
    uint32_t zone = 0;
    bool operator==(const CatalogPlace&) const = default;
};

struct WorldMapState {
    std::vector<WorldMapContinentView> continents{};
    // (direct-area key, map): maps that are not zones of a continent; the first pair of a key counts.
    std::vector<std::pair<uint32_t, WorldMapZoneView>> direct_areas{};
    // Entry i - 1 belongs to "party" or "raid" followed by i.
    std::vector<std::optional<MapPoint>> party_positions{};
    std::vector<std::optional<MapPoint>> raid_positions{};
    // Exploration bit b is bit (b mod 32) of word (b div 32).
    std::vector<uint32_t> explored{};
    std::vector<WorldMapLandmarkView> landmarks{};
    WorldMapSelection selection{};
    std::optional<uint32_t> player_direct_area{};
    // The script ids of the world map arrow and the mini world map arrow, once created.
    std::array<std::optional<uint32_t>, 2> arrows{};
    std::optional<CatalogPlace> player_zone{};
    std::optional<MapPoint> player_position{};  // on the shown map
    std::optional<MapPoint> corpse_position{};  // on the shown map
    float player_facing = 0;
};

// The installed projector behind its re-entry guard (WorldLocProjector, the game side's projection,
// comes from worldmap/fwd.hpp). The model holds it through a shared pointer so the guard can be set
// while the model itself is only held for reading.
struct ProjectorSlot {
    WorldLocProjector projector{};  // empty: none installed
    bool running = false;
};

}  // namespace quarnel_ui::script::worldmap
