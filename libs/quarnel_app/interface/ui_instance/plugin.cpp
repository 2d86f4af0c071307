/*
 * Wires the instance notices into the app: the server handlers, the resources they share and four
 * per-frame systems. The handlers fill InstanceState, the tracking systems bring it up to date,
 * and the feed hands the result to the interface.
 */
#include "quarnel_app/interface/ui_instance/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_instance/lines.hpp"
#include "quarnel_app/interface/ui_instance/state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_app/interface/ui_instance/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_instance {

void UiInstancePlugin::build(engine::App& app) {
    using engine::system;
    net::register_handlers(app);
    app.init_resource<InstanceState>();
    app.add_message<::quarnel_app::net::LoggedOutMessage>();
    app.init_resource<ui_chat::feed::ChatLog>();
    // The two before-constraints chain three systems, so a logout in this frame has cleared the
    // witnessed leave before the tracking runs, and the feed sees the tracked result in the same
    // frame.
    app.add_systems(engine::Update,
                    system<&clear_witness_on_logout>("quarnel_app::ui_instance::clear_witness_on_logout")
                        .before<&track_instance_state>());
    app.add_systems(engine::Update, system<&track_instance_state>("quarnel_app::ui_instance::track_instance_state")
                                        .before<&feed_instance>());
    app.add_systems(engine::Update, system<&feed_instance>("quarnel_app::ui_instance::feed_instance").in_set(UiFeed));
    app.add_systems(engine::Update, system<&drain_instance>("quarnel_app::ui_instance::drain_instance").after(UiInput));
}

}  // namespace quarnel_app::ui_instance
