// The world map's tables: continents (WorldMapContinent.dbc) with their boundaries and flight-map
// rectangle, the map rectangles of continents and zones (WorldMapArea.dbc, in file order), the
// explored-area overlays per zone page (WorldMapOverlay.dbc) and the zone pages' area grids (.zmp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/dbc.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::world_map_continent {

struct WorldMapContinent {
    uint32_t map_id = 0;
    int32_t left_boundary = 0, right_boundary = 0, top_boundary = 0, bottom_boundary = 0;
    float offset_x = 0, offset_y = 0, scale = 0;
    float taxi_min_x = 0, taxi_min_y = 0, taxi_max_x = 0, taxi_max_y = 0;
};

std::optional<WorldMapContinent> continent_from(const dbc::Record& record);

class WorldMapContinentCatalog {
public:
    [[nodiscard]] const WorldMapContinent* get(uint32_t map_id) const;
    std::unordered_map<uint32_t, WorldMapContinent> by_map;
};

engine::Result<WorldMapContinentCatalog> load_world_map_continent_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::world_map_continent

namespace quarnel_formats::world_map_area {

struct WorldMapArea {
    std::string name;
    uint32_t map_id = 0;
    uint32_t area_id = 0;  // 0: the row covers a whole continent
    float loc_left = 0, loc_right = 0, loc_top = 0, loc_bottom = 0;
};

std::optional<std::pair<uint32_t, WorldMapArea>> area_from(const dbc::RecordSet& set, const dbc::Record& record);

class WorldMapAreaCatalog {
public:
    [[nodiscard]] const WorldMapArea* get(uint32_t id) const;
    // The first row in file order of that map with area id 0.
    [[nodiscard]] std::optional<std::pair<uint32_t, const WorldMapArea*>> continent(uint32_t map_id) const;
    // Every accepted row's ID in file order, each with the row the map holds for it.
    [[nodiscard]] std::vector<std::pair<uint32_t, const WorldMapArea*>> iter() const;
    void add(uint32_t id, WorldMapArea area);

    std::unordered_map<uint32_t, WorldMapArea> areas;
    std::vector<uint32_t> order;
};

engine::Result<WorldMapAreaCatalog> load_world_map_area_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::world_map_area

namespace quarnel_formats::world_map_overlay {

struct WorldMapOverlay {
    std::string texture_name;
    std::array<uint32_t, 4> area_ids{};
    uint32_t world_map_area = 0;
    uint32_t map_point_x = 0, map_point_y = 0;
    uint32_t texture_width = 0, texture_height = 0;
    uint32_t offset_x = 0, offset_y = 0;
    uint32_t hit_rect_top = 0, hit_rect_left = 0, hit_rect_bottom = 0, hit_rect_right = 0;
};

// None for a row without an integer world-map area id.
std::optional<WorldMapOverlay> overlay_from(const dbc::RecordSet& set, const dbc::Record& record);

class WorldMapOverlayCatalog {
public:
    // The area's overlays in file order; empty for an area without any.
    [[nodiscard]] std::span<const WorldMapOverlay> for_area(uint32_t world_map_area) const;
    [[nodiscard]] size_t len() const;
    std::unordered_map<uint32_t, std::vector<WorldMapOverlay>> by_area;
};

engine::Result<WorldMapOverlayCatalog> load_world_map_overlay_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::world_map_overlay

namespace quarnel_formats::zone_map {

inline constexpr size_t kCells = 128 * 128;
// "Interface\WorldMap\<name>.zmp": exactly 128 x 128 little-endian area ids.
engine::Result<std::vector<uint32_t>> load_zone_map(const chain::Chain& chain, std::string_view name);

}  // namespace quarnel_formats::zone_map
