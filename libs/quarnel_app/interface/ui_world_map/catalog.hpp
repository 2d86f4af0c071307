// The world map's catalogue: the continents with their zones, zone bitmaps and world-view
// rectangles, and the maps with a page of their own outside the continents, built once from the
// world-map tables and handed to every in-world interface as it is prepared.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/error.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_app/interface/ui_world_map/projection.hpp"
#include "quarnel_ui/script/worldmap/state.hpp"

namespace quarnel_formats::area_table {
class AreaTableCatalog;
}
namespace quarnel_formats::maps {
class MapCatalog;
}
namespace quarnel_formats::world_map_area {
struct WorldMapArea;
class WorldMapAreaCatalog;
}
namespace quarnel_formats::world_map_continent {
struct WorldMapContinent;
class WorldMapContinentCatalog;
}
namespace quarnel_formats::world_map_overlay {
class WorldMapOverlayCatalog;
}
namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_world_map {

using quarnel_ui::script::worldmap::WorldMapContinentView;
using quarnel_ui::script::worldmap::WorldMapZoneView;

// The continents as the interface sees them, in catalogue order.
struct WorldMapCatalog {
    std::vector<WorldMapContinentView> continents{};
};

// What one build reads: the three world-map tables, the area and map tables, and the reader of a
// continent's zone bitmap by its internal name.
struct CatalogSources {
    const quarnel_formats::world_map_area::WorldMapAreaCatalog* areas = nullptr;
    const quarnel_formats::world_map_continent::WorldMapContinentCatalog* placements = nullptr;
    const quarnel_formats::world_map_overlay::WorldMapOverlayCatalog* overlays = nullptr;
    const quarnel_formats::area_table::AreaTableCatalog* area_table = nullptr;
    const quarnel_formats::maps::MapCatalog* maps = nullptr;
    std::function<engine::Result<std::vector<uint32_t>>(std::string_view internal_name)> zone_map;
};

struct BuiltCatalog {
    WorldMapUiData data{};
    WorldMapCatalog catalog{};
    size_t zone_count = 0;  // over every continent
};

// The view of one WorldMapArea row (a zone or a direct area) under the given display name, with the
// row's overlays in the overlay table's order.
[[nodiscard]] WorldMapZoneView map_row_view(uint32_t row_id, const quarnel_formats::world_map_area::WorldMapArea& row,
                                            std::string shown_name,
                                            const quarnel_formats::area_table::AreaTableCatalog* area_table,
                                            const quarnel_formats::world_map_overlay::WorldMapOverlayCatalog& overlays);

// Where a continent's page lies on the world view (left u, top v, right u, bottom v): its
// terrain-tile boundaries scaled and offset into the 62.625 × 41.75 tile world page.
[[nodiscard]] std::array<float, 4> world_map_rect(const quarnel_formats::world_map_continent::WorldMapContinent& row);

// The continent's zone numbers per bitmap cell: a cell's area (or that area's parent, one step up)
// as the 1-based place of the first zone with it in `zone_areas`, 0 for none.
[[nodiscard]] std::vector<uint16_t> zone_bitmap(std::span<const uint32_t> cells, std::span<const uint32_t> zone_areas,
                                                const quarnel_formats::area_table::AreaTableCatalog* area_table);

// The whole catalogue from its sources (a zone bitmap that cannot be read leaves its continent
// with an empty one, with a warning).
[[nodiscard]] BuiltCatalog build_world_map_catalog(const CatalogSources& sources);

// Called by the interface lifecycle with exclusive world access each time the in-world interface
// is prepared: builds the catalogue at the first call that finds the game tables, and hands it to
// the interface at every call.
void seed_world_map_catalog(engine::World& world, quarnel_ui::script::UiScript& vm);

}  // namespace quarnel_app::ui_world_map
