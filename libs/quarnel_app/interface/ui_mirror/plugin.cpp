/*
 * Connects the handlers that fill MirrorTimerFeed with the system that empties it each frame.
 */
#include "quarnel_app/interface/ui_mirror/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/interface/ui_mirror/feed.hpp"
#include "quarnel_app/interface/ui_mirror/state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_mirror/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_mirror {

void UiMirrorPlugin::build(engine::App& app) {
    using engine::system;
    net::register_handlers(app);
    // on_edge and feed_mirror_timers both take this resource as a required parameter, so it must
    // exist before either runs.
    app.init_resource<MirrorTimerFeed>();
    app.add_systems(engine::Update,
                    system<&feed_mirror_timers>("quarnel_app::ui_mirror::feed_mirror_timers").in_set(UnitFeed));
}

}  // namespace quarnel_app::ui_mirror
