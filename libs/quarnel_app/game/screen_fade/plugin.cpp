/*
 * Sets up the fade's resource and schedules its two systems: the cover is spawned at start-up and
 * driven every frame in PostUpdate.
 */
#include "quarnel_app/game/screen_fade/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/screen_fade/cover.hpp"

namespace quarnel_app::screen_fade {

void ScreenFadePlugin::build(engine::App& app) {
    // A ScreenFade inserted before the plugin is built keeps its values.
    if (!app.world().has_resource<ScreenFade>()) app.insert_resource(ScreenFade{});
    app.add_systems(engine::Startup, engine::system<&spawn_cover>("quarnel_app::screen_fade::spawn_cover"));
    app.add_systems(engine::PostUpdate,
                    engine::system<&drive_cover>("quarnel_app::screen_fade::drive_cover").before(engine::labels::VisibilityPropagate));
}

}  // namespace quarnel_app::screen_fade
