// The game side of the interface's world map: the catalogue of continents, zones, overlays and
// maps of their own, built once from the world-map tables and handed to every in-world interface,
// and the per-frame feed of explored areas, points of interest and positions on the shown page.
//
// Files:
//   plugin      this plug-in
//   projection  WorldMapUiData and the projection of a world position onto the shown page
//   catalog     WorldMapCatalog, the build from the tables and zone bitmaps, seed_world_map_catalog
//               (called by the interface lifecycle as an in-world interface is prepared)
//   feed        feed_world_map and the projector handed to the interface
// Systems: feed_world_map (after UiInput). The resources are inserted by the catalogue's seeding.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_world_map {

struct WorldMapUiPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_world_map::WorldMapUiPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_world_map
