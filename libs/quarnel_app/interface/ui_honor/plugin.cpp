/*
 * Sets up the honour panel: its two resources, the handler that fills one of them and the Update
 * system that works with both.
 */
#include "quarnel_app/interface/ui_honor/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/interface/ui_honor/feed.hpp"
#include "quarnel_app/interface/ui_honor/state.hpp"
#include "quarnel_app/interface/ui_inspect/state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_honor/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_honor {

void UiHonorPlugin::build(engine::App& app) {
    app.init_resource<InspectHonor>();
    app.init_resource<HonorFeedState>();
    // Inside this namespace net means ui_honor::net, not the session's namespace of that name.
    net::register_handlers(app);
    app.add_systems(engine::Update,
                    engine::system<&feed_honor>("quarnel_app::ui_honor::feed_honor").in_set(UiFeed));
}

}  // namespace quarnel_app::ui_honor
