/*
 * Registers the area sound load as a start-up system, ordered after the asset set so that those
 * systems have run first.
 */
#include "quarnel_app/sound/zone/plugin.hpp"

#include "engine/app/app.hpp"
#include "quarnel_app/sound/zone/area_sounds.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::sound::zone {

void plugin(engine::App& app) {
    app.add_systems(engine::Startup, engine::system<&load_area_sounds>()
                                         .after(quarnel_assets::AssetSet));
}

}  // namespace quarnel_app::sound::zone
