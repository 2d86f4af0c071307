/*
 * Loads the landmark table once at start-up and hands it to the world as a resource, by way of a
 * plug-in that orders the load after the assets it reads from.
 */
#include "quarnel_app/game/area_poi/area_poi.hpp"

#include "engine/core/log.hpp"
#include "engine/app/main_schedule.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::area_poi {

void load_area_poi(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    auto catalog = quarnel_formats::area_poi::load_area_poi_catalog(*(*assets)->chain);
    if (!catalog) {
        engine::log::warn("area_poi: AreaPOI.dbc failed — no map/minimap landmarks: {}", catalog.error());
        return;
    }
    // The row count is logged here because the next statement moves the catalog away.
    engine::log::info("area_poi: {} rows in the shared AreaPOI catalog", catalog->rows().size());
    commands.insert_resource(AreaPoiRes{std::move(*catalog)});
}

void AreaPoiPlugin::build(engine::App& app) {
    app.add_systems(engine::Startup,
                    engine::system<&load_area_poi>("quarnel_app::area_poi::load_area_poi").after(quarnel_assets::AssetSet));
}

}  // namespace quarnel_app::area_poi
