/*
 * Turns the world-map tables into the catalogue an interface shows and the geometry the feed
 * projects with. A build walks the area rows twice: rows with area id 0 become continents and
 * gather the zones of their map, then rows on maps without a continent become direct areas. The
 * views and the geometry are filled in the same order, so a continent or zone number means the
 * same place in both. The two halves become separate world resources, and the presence of the view
 * half decides whether a later call builds again or just pushes.
 */
#include "quarnel_app/interface/ui_world_map/catalog.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/names/sort_key.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/world_map.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::ui_world_map {

namespace {

namespace wm = quarnel_ui::script::worldmap;
using quarnel_formats::area_table::AreaTableCatalog;
using quarnel_formats::world_map_area::WorldMapArea;

const engine::log::Target kLog{"quarnel_app::ui_world_map"};

LocBounds bounds_of(const WorldMapArea& row) { return {row.loc_left, row.loc_right, row.loc_top, row.loc_bottom}; }

// The same four edges as bounds_of, in the type the interface's views carry.
wm::WorldBounds view_bounds(const WorldMapArea& row) {
    return {row.loc_left, row.loc_right, row.loc_top, row.loc_bottom};
}

// The AreaTable name of the row's area, else the row's internal name.
std::string display_name(const WorldMapArea& row, const AreaTableCatalog* area_table) {
    if (area_table)
        if (const auto name = area_table->name(row.area_id)) return std::string(*name);
    return row.name;
}

// The row is borrowed from the area catalogue, which has to outlive the list. The row id is kept
// beside it because overlays are looked up by row id, not by area id.
struct Zone {
    uint32_t row_id = 0;
    const WorldMapArea* row = nullptr;
    std::string name;
};

// The continent's zones in table order, then ordered by lower-cased name (equal names keep table
// order).
std::vector<Zone> continent_zones(const CatalogSources& sources, uint32_t map_id) {
    // The order made here numbers the zones: the geometry, the views and the bitmap of a continent
    // follow it, so changing the sort renumbers all three together.
    std::vector<Zone> zones;
    // A row with area id 0 is the continent's own page and not one of its zones.
    for (const auto& [id, row] : sources.areas->iter())
        if (row && row->map_id == map_id && row->area_id != 0)
            zones.push_back({id, row, display_name(*row, sources.area_table)});
    // Each sort key is computed once and paired with the zone's place, so the sort moves keys and
    // leaves the zones where they are.
    std::vector<std::pair<std::string, size_t>> keys;
    keys.reserve(zones.size());
    for (size_t i = 0; i < zones.size(); ++i) keys.emplace_back(quarnel_app::names::name_sort_key(zones[i].name), i);
    std::ranges::stable_sort(keys, [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Zone> sorted;
    sorted.reserve(zones.size());
    // Each place occurs once in keys, so no zone is moved from twice.
    for (const auto& [key, i] : keys) sorted.push_back(std::move(zones[i]));
    return sorted;
}

}  // namespace

WorldMapZoneView map_row_view(uint32_t row_id, const WorldMapArea& row, std::string shown_name,
                              const AreaTableCatalog* area_table,
                              const quarnel_formats::world_map_overlay::WorldMapOverlayCatalog& overlays) {
    WorldMapZoneView view;
    view.name = std::move(shown_name);
    // The internal name stays separate from the shown name because the art paths below are built
    // from it.
    view.file = row.name;
    view.bounds = view_bounds(row);
    view.area_id = row.area_id;
    for (const auto& overlay : overlays.for_area(row_id)) {
        wm::WorldMapOverlayView o;
        // A row named Foo with the overlay texture Bar gives Interface\WorldMap\Foo\Bar.
        o.texture = fmt::format("Interface\\WorldMap\\{}\\{}", row.name, overlay.texture_name);
        for (const uint32_t area : overlay.area_ids) {
            // Id 0 is skipped as an empty slot. Areas the table lacks add no bit either, so
            // explore_bits can be shorter than area_ids, and without the table it stays empty.
            if (area == 0 || !area_table) continue;
            if (const auto* a = area_table->get(area)) o.explore_bits.push_back(a->explore_bit);
        }
        // The first area alone names the overlay; the label keeps its default when that area has
        // no name.
        if (area_table)
            if (const auto name = area_table->name(overlay.area_ids[0])) o.label = std::string(*name);
        o.hit_rect = {overlay.hit_rect_top, overlay.hit_rect_left, overlay.hit_rect_bottom, overlay.hit_rect_right};
        o.texture_width = overlay.texture_width;
        o.texture_height = overlay.texture_height;
        o.offset_x = overlay.offset_x;
        o.offset_y = overlay.offset_y;
        view.overlays.push_back(std::move(o));
    }
    return view;
}

std::array<float, 4> world_map_rect(const quarnel_formats::world_map_continent::WorldMapContinent& row) {
    // The world page is 62.625 tiles wide and 41.75 high, its middle at tile 32 of a scaled
    // continent; the divisions are the single-precision reciprocals the page's art was laid out with.
    constexpr float kPerU = 0.015968064f, kPerV = 0.023952097f;
    // At scale 1 with no offset, tile 32 gives u = 31.3125 / 62.625 = 0.5, the middle of the page.
    // At scale 0.5, tile 0 gives (0 + 31.3125 - 16) / 62.625, about 0.245. The offsets are added
    // after scaling, so they count in page tiles and not in continent tiles.
    const float s = row.scale;
    const auto u = [&](float tile) { return (tile * s + 31.3125f - 32.0f * s + row.offset_x) * kPerU; };
    const auto v = [&](float tile) { return (tile * s + 20.875f - 32.0f * s + row.offset_y) * kPerV; };
    // The right and bottom boundaries name the last tile inside, so the far edge lies one tile
    // further. With both side boundaries at 32 and scale 1, the page spans u from 0.5 to about
    // 0.516 instead of having no width.
    return {u(float(row.left_boundary)), v(float(row.top_boundary)), u(float(row.right_boundary) + 1.0f),
            v(float(row.bottom_boundary) + 1.0f)};
}

std::vector<uint16_t> zone_bitmap(std::span<const uint32_t> cells, std::span<const uint32_t> zone_areas,
                                  const AreaTableCatalog* area_table) {
    // With zone_areas {12, 40}, a cell of area 57 whose parent is 12 gives 1, a cell of area 40
    // without a parent gives 2, and a cell of an area in neither place gives 0. The result has one
    // entry for each input cell, in the same order.
    std::vector<uint16_t> out;
    out.reserve(cells.size());
    for (uint32_t area : cells) {
        // A sub-zone's cell belongs to its parent zone; only one step is taken.
        if (area_table)
            if (const auto* row = area_table->get(area); row && row->parent_id != 0) area = row->parent_id;
        const auto at = std::ranges::find(zone_areas, area);
        // A continent with more zones than a cell can number leaves the later ones out of the bitmap.
        const size_t place = at == zone_areas.end() ? 0 : size_t(at - zone_areas.begin()) + 1;
        // A plain cast would wrap place 65537 to 1 and assign the cell to another zone.
        out.push_back(place <= 0xFFFF ? uint16_t(place) : uint16_t(0));
    }
    return out;
}

// The areas, placements and overlays pointers must be set. The area table, the map table and the
// bitmap reader may be missing; names then fall back to the rows' internal ones and the bitmaps
// stay empty.
BuiltCatalog build_world_map_catalog(const CatalogSources& sources) {
    BuiltCatalog built;
    std::unordered_set<uint32_t> continent_maps;
    for (const auto& [row_id, row] : sources.areas->iter()) {
        if (!row || row->area_id != 0) continue;
        continent_maps.insert(row->map_id);
        const std::vector<Zone> zones = continent_zones(sources, row->map_id);

        WorldMapContinentView view;
        ContinentEntry entry;
        entry.bounds = bounds_of(*row);
        entry.map_id = row->map_id;
        // A continent without a placement row is still listed, with has_placement false and
        // world_rect left at its default.
        if (const auto* placement = sources.placements->get(row->map_id)) {
            entry.has_placement = true;
            entry.offset = {placement->offset_x, placement->offset_y};
            entry.scale = placement->scale;
            view.world_rect = world_map_rect(*placement);
        }
        // The area ids, the geometry and the views are filled in one loop, so entry n of each
        // describes the same zone; the bitmap stores n + 1 for it.
        std::vector<uint32_t> zone_areas;
        zone_areas.reserve(zones.size());
        for (const Zone& zone : zones) {
            zone_areas.push_back(zone.row->area_id);
            entry.zones.push_back({bounds_of(*zone.row), zone.row->area_id});
            view.zones.push_back(map_row_view(zone.row_id, *zone.row, zone.name, sources.area_table, *sources.overlays));
        }
        // This has to follow the loop above, because the cells are numbered by place in the
        // finished zone_areas.
        if (sources.zone_map) {
            if (auto cells = sources.zone_map(row->name))
                view.zone_grid = zone_bitmap(*cells, zone_areas, sources.area_table);
            else
                engine::log::warn(kLog, "world map: no zone bitmap for {}: {}", row->name, cells.error());
        }
        const std::optional<std::string_view> map_name = sources.maps ? sources.maps->name(row->map_id) : std::nullopt;
        view.name = map_name ? std::string(*map_name) : row->name;
        view.file = row->name;
        view.bounds = view_bounds(*row);
        built.zone_count += zones.size();
        // Both lists grow together, so a continent has the same index in the catalogue and in the
        // geometry.
        built.catalog.continents.push_back(std::move(view));
        built.data.continents.push_back(std::move(entry));
    }
    // A second pass is needed because a map's zone rows may stand before its continent row; only
    // after the whole first pass is continent_maps complete.
    for (const auto& [row_id, row] : sources.areas->iter()) {
        if (!row || row->area_id == 0 || continent_maps.contains(row->map_id)) continue;
        DirectAreaEntry area;
        area.view = map_row_view(row_id, *row, display_name(*row, sources.area_table), sources.area_table,
                                 *sources.overlays);
        area.bounds = bounds_of(*row);
        area.row_id = row_id;
        area.map_id = row->map_id;
        built.data.direct_areas.push_back(std::move(area));
    }
    return built;
}

namespace {

void push_catalog(const engine::World& world, quarnel_ui::script::UiScript& vm) {
    const auto* catalog = world.res<WorldMapCatalog>();
    if (!catalog) return;
    vm.set_world_map_catalog(catalog->continents);
    // The direct areas live in the other resource, so they are gathered here into pairs of row id
    // and view.
    if (const auto* data = world.res<WorldMapUiData>()) {
        std::vector<std::pair<uint32_t, WorldMapZoneView>> areas;
        areas.reserve(data->direct_areas.size());
        for (const DirectAreaEntry& area : data->direct_areas) areas.emplace_back(area.row_id, area.view);
        vm.set_world_map_direct_areas(std::move(areas));
    }
}

// The three world-map tables, or the first that failed to load.
struct Tables {
    quarnel_formats::world_map_area::WorldMapAreaCatalog areas;
    quarnel_formats::world_map_continent::WorldMapContinentCatalog placements;
    quarnel_formats::world_map_overlay::WorldMapOverlayCatalog overlays;
};

// Loading stops at the first table that fails and returns its error, so a caller gets all three
// tables or none.
engine::Result<Tables> load_tables(const quarnel_formats::chain::Chain& chain) {
    auto areas = quarnel_formats::world_map_area::load_world_map_area_catalog(chain);
    if (!areas) return std::unexpected(std::move(areas.error()));
    auto placements = quarnel_formats::world_map_continent::load_world_map_continent_catalog(chain);
    if (!placements) return std::unexpected(std::move(placements.error()));
    auto overlays = quarnel_formats::world_map_overlay::load_world_map_overlay_catalog(chain);
    if (!overlays) return std::unexpected(std::move(overlays.error()));
    return Tables{std::move(*areas), std::move(*placements), std::move(*overlays)};
}

}  // namespace

void seed_world_map_catalog(engine::World& world, quarnel_ui::script::UiScript& vm) {
    // The catalogue resource doubles as the mark that the build is done; a further interface gets
    // the stored one without reading the tables again.
    if (world.res<WorldMapCatalog>()) {
        push_catalog(world, vm);
        return;
    }
    const auto* assets = world.res<quarnel_assets::WorldAssets>();
    const auto* maps = world.res<quarnel_world::terrain::MapCatalogRes>();
    const auto* area_table = world.res<area::AreaTableRes>();
    // Nothing is stored when an input is missing, so a later call tries again.
    if (!assets || !assets->chain || !maps || !area_table) return;
    // The archive chain serves positioned reads to every reader at once; one reference to it is held
    // for the whole build, so the tables and the zone bitmaps all come from the same chain.
    const std::shared_ptr<const quarnel_formats::chain::Chain> chain = assets->chain;
    auto tables = load_tables(*chain);
    if (!tables) {
        engine::log::error(kLog, "world map: DBC load failed, map window disabled: {}", tables.error());
        return;
    }
    // The sources borrow the tables, the world's catalogues and the local chain reference, so they
    // must not be kept beyond this call.
    CatalogSources sources{
        .areas = &tables->areas,
        .placements = &tables->placements,
        .overlays = &tables->overlays,
        .area_table = &area_table->catalog,
        .maps = maps->catalog.get(),
        .zone_map = [&chain](std::string_view name) { return quarnel_formats::zone_map::load_zone_map(*chain, name); },
    };
    BuiltCatalog built = build_world_map_catalog(sources);
    // The counts are logged before the two halves are moved out of built.
    engine::log::info(kLog, "world map: catalog \xE2\x80\x94 {} continents, {} zones, {} instance maps",
                      built.catalog.continents.size(), built.zone_count, built.data.direct_areas.size());
    world.insert_resource(std::move(built.data));
    world.insert_resource(std::move(built.catalog));
    // push_catalog reads both resources back from the world, so it has to come after both inserts.
    push_catalog(world, vm);
}

}  // namespace quarnel_app::ui_world_map
