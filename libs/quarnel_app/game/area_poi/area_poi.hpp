// The AreaPOI landmarks (named places with an icon, a position and their map), read once at
// start-up and published as AreaPoiRes for the minimap and the world map. The resource exists only
// when the table was read: readers take it as optional and show no landmarks without it.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_formats/world_state.hpp"

namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::area_poi {

using quarnel_formats::area_poi::AreaPoi;
using quarnel_formats::area_poi::AreaPoiCatalog;

// The AreaPOI catalog: every row in table order, with a lookup by row id.
struct AreaPoiRes {
    AreaPoiCatalog catalog;
};

// Start-up: reads AreaPOI.dbc and queues AreaPoiRes; without a game installation it does nothing,
// and a table that cannot be read logs one warning and inserts nothing.
void load_area_poi(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

// Adds load_area_poi to Startup after the asset set.
struct AreaPoiPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::area_poi::AreaPoiPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::area_poi
