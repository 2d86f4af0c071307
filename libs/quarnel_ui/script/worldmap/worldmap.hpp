// The world map functions of the interface: the continents and zones of the catalogue, the map now
// shown and its selection, the positions of the player, the corpse, the group and of any world
// location on the shown map, the area under the mouse with its highlight picture, the map clicks,
// the points of interest and the explored overlays. Everything is read from the world-map state the
// game side stores; the only thing the Lua side changes is the selection, and every change of it
// queues "WORLD_MAP_UPDATE".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/script/worldmap/state.hpp"

struct lua_State;

namespace quarnel_ui::script::worldmap {

// Sets GetMapContinents, GetMapZones, GetCurrentMapContinent, GetCurrentMapZone, SetMapZoom,
// SetMapToCurrentZone, GetMapInfo, GetWorldLocMapPosition, GetCorpseMapPosition,
// GetPlayerMapPosition, ProcessMapClick, UpdateMapHighlight, GetNumMapLandmarks,
// GetMapLandmarkInfo, GetNumMapOverlays and GetMapOverlayInfo in that order; the first failure ends it.
Step install(lua_State* L);

// ---- the selection -----------------------------------------------------------------------------
// Writes the selection and queues "WORLD_MAP_UPDATE", even when nothing changed.
void store_selection(model::Model& model, WorldMapSelection selection);
// The interface's choice: the continent clamped to 0 … the number of continents, then the zone to
// 0 … that continent's number of zones (0 on the world view).
void select(model::Model& model, int64_t continent, int64_t zone);
// The game side's choice: a direct key shows that area's map; otherwise the continent and zone are
// capped at what the catalogue holds (zone 0 on the world view).
void select_resolved(model::Model& model, uint32_t continent, uint32_t zone, std::optional<uint32_t> direct);

// ---- readers of the shown map ------------------------------------------------------------------
// The map of the selected direct key (the first pair with that key); none without a key or a pair.
const WorldMapZoneView* direct_row(const WorldMapState& state);
// The selected zone of the selected continent when both are at least 1 and in range.
const WorldMapZoneView* selected_zone(const WorldMapState& state);
// The overlays of the shown zone or direct area that the explored bits reveal, in stored order.
std::vector<const WorldMapOverlayView*> revealed_overlays(const WorldMapState& state);

// ---- geometry ----------------------------------------------------------------------------------
// The 1-based zone of the selected continent under the map point, read from the continent's zone
// grid; none on the world view, with a direct key, off the world, over an empty cell or with an
// empty grid. A point off the shown map counts as lying on its nearest edge.
std::optional<uint16_t> grid_area(const WorldMapState& state, float u, float v);

// The highlight of a zone drawn over its continent: the zone's name and file, the used width of the
// highlight texture, and the zone's size and top-left corner as fractions of the continent map.
struct ZoneHover {
    std::string name{};
    std::string file{};
    double texture_fraction = 0;
    double width_fraction = 0;
    double height_fraction = 0;
    double left_fraction = 0;
    double top_fraction = 0;
    bool operator==(const ZoneHover&) const = default;
};
// A label only (an explored overlay's area, a neighbouring zone).
struct NameHover {
    std::string name{};
    bool operator==(const NameHover&) const = default;
};
using Hover = std::variant<ZoneHover, NameHover>;

// What the map shows under the mouse at the map point; none on the world view and with a direct key.
std::optional<Hover> hover(const WorldMapState& state, float u, float v);
// The highlight of `zone` over `continent`; none when either map's bounds have no extent.
std::optional<ZoneHover> continent_hover(const WorldMapContinentView& continent, const WorldMapZoneView& zone);

// The position GetPlayerMapPosition answers for the unit text ("player", "party<n>", "raid<n>",
// matched exactly); none for anything else and for entries without a stored position.
std::optional<MapPoint> unit_position(const WorldMapState& state, std::string_view unit);

}  // namespace quarnel_ui::script::worldmap
