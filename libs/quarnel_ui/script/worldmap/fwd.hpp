// The world map's records by name, with the game side's projector type, for headers that pass them
// without reading them (the interface host). The records are defined in worldmap/state.hpp.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace quarnel_ui::script::worldmap {

struct MapPoint;
struct WorldMapZoneView;
struct WorldMapContinentView;
struct WorldMapLandmarkView;
struct WorldMapSelection;
struct CatalogPlace;

// The game side's projection of a world location onto the shown map: the selection, the map
// identifier the interface asked about and the world position give the point on the shown map,
// or none. It runs while the script model is held for reading and must not call into the host.
using WorldLocProjector =
    std::function<std::optional<MapPoint>(const WorldMapSelection& selection, uint32_t map_id, float x, float y)>;

}  // namespace quarnel_ui::script::worldmap
