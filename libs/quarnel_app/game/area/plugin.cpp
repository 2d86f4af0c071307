/*
 * Wires the zone feed into the app: the resources it keeps between frames, one catalog load at
 * start-up and the per-frame system that reads the catalog.
 */
#include "quarnel_app/game/area/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/area/zone_events.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/terrain/plugin.hpp"

namespace quarnel_app::area {

void AreaPlugin::build(engine::App& app) {
    app.world().init_resource<ZoneInfo>();
    // Without this resource feed_zone_events returns before doing any work; a missing ZoneInfo it
    // would insert itself.
    app.world().init_resource<ZoneMemo>();
    app.add_systems(engine::Startup, engine::system<&load_area_table>("quarnel_app::area::load_area_table")
                                         .after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, engine::system<&feed_zone_events>("quarnel_app::area::feed_zone_events")
                                        .in_set(ZoneFeed)
                                        .after(UiInput)
                                        .after(quarnel_world::terrain::AreaAuthoritySet));
}

}  // namespace quarnel_app::area
