/*
 * Schedules the world-map feed after the interface's input systems in each update, so the feed
 * runs once that frame's input has been handled.
 */
#include "quarnel_app/interface/ui_world_map/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/interface/ui_world_map/feed.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_world_map {

void WorldMapUiPlugin::build(engine::App& app) {
    app.add_systems(engine::Update,
                    engine::system<&feed_world_map>("quarnel_app::ui_world_map::feed_world_map").after(UiInput));
}

}  // namespace quarnel_app::ui_world_map
