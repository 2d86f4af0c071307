/*
 * Turns a world position into a point on the shown page, trying the selection from the most
 * specific page to the widest: a direct area, then a continent or one of its zones, then the world
 * view. Pages with bounds share one mapping, while the world view works from the continent's
 * placement.
 */
#include "quarnel_app/interface/ui_world_map/projection.hpp"

#include "quarnel_world/terrain/queries.hpp"

namespace quarnel_app::ui_world_map {

namespace {

MapPoint on_page(const LocBounds& bounds, float x, float y) {
    const auto [u, v] = quarnel_world::terrain::zone_uv(bounds, x, y);
    return {u, v};
}

// The world view spans 62.625 by 41.75 terrain tiles; a continent's page is placed by its offset in
// tiles and its scale. The factors are the single-precision reciprocals the world view's art uses.
MapPoint on_world_view(const ContinentEntry& continent, float x, float y) {
    const float s = continent.scale;
    // Both world terms are subtracted because y grows to the west and x to the north, while u
    // grows rightward and v downward. With scale 1 and no offset, y = 3340 gives u = 0.5 - 0.1 =
    // 0.4.
    const float u = 0.5f + continent.offset[0] * 0.015968064f - s * y * 2.9940120e-5f;
    const float v = 0.5f + continent.offset[1] * 0.023952097f - s * x * 4.4910183e-5f;
    return {u, v};
}

}  // namespace

std::optional<MapPoint> project_on_displayed(const WorldMapUiData& data, const WorldMapSelection& selection,
                                             uint32_t map_id, float x, float y) {
    if (selection.direct) {
        for (const DirectAreaEntry& area : data.direct_areas)
            if (area.row_id == *selection.direct && area.map_id == map_id) return on_page(area.bounds, x, y);
        return std::nullopt;
    }
    if (selection.continent != 0) {
        // Numbers start at 1 and 0 means none, so the range check and the zero test must come
        // before the subtraction: zone 2 reads element 1.
        if (selection.continent > data.continents.size()) return std::nullopt;
        const ContinentEntry& continent = data.continents[selection.continent - 1];
        if (continent.map_id != map_id) return std::nullopt;
        if (selection.zone == 0) return on_page(continent.bounds, x, y);
        if (selection.zone > continent.zones.size()) return std::nullopt;
        return on_page(continent.zones[selection.zone - 1].bounds, x, y);
    }
    // The first continent on this map decides; one without a placement ends the search.
    for (const ContinentEntry& continent : data.continents) {
        if (continent.map_id != map_id) continue;
        if (!continent.has_placement) return std::nullopt;
        return on_world_view(continent, x, y);
    }
    return std::nullopt;
}

}  // namespace quarnel_app::ui_world_map
