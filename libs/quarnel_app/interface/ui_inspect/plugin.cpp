/*
 * Sets up the inspect window: two resources and the one system that runs in Update.
 */
#include "quarnel_app/interface/ui_inspect/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/interface/ui_inspect/feed.hpp"
#include "quarnel_app/interface/ui_inspect/state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_inspect {

void InspectUiPlugin::build(engine::App& app) {
    // feed_inspect takes both resources without engine::Option, so they have to exist before it
    // runs.
    app.init_resource<InspectTarget>();
    app.init_resource<InspectFeedState>();
    app.add_systems(engine::Update,
                    engine::system<&feed_inspect>("quarnel_app::ui_inspect::feed_inspect").in_set(UiFeed));
}

}  // namespace quarnel_app::ui_inspect
