/*
 * Registers the bind offer's state, handlers and systems, so that an offer is checked for
 * distance, then shown, and the player's answer is sent after input.
 */
#include "quarnel_app/interface/ui_binder/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_binder/feed.hpp"
#include "quarnel_app/interface/ui_binder/state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_binder/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_binder {

void UiBinderPlugin::build(engine::App& app) {
    using engine::system;
    net::register_handlers(app);
    app.init_resource<BinderState>();
    // Where the bound answer's sound and line go.
    app.add_message<::quarnel_app::net::ServerSoundMessage>();
    // The bound handler takes this resource and the message above as required parameters, so both
    // are set up here and do not depend on another plug-in.
    app.init_resource<ui_action::UiErrorKeys>();
    // Runs before the feed so that an offer dropped by walking away is already gone when the feed
    // reports the pending state, and its dialog is not opened in that frame.
    app.add_systems(engine::Update, ui_session::walk_away_system<BinderState>(
                                        "quarnel_app::ui_session::close_npc_session_out_of_range<BinderState>")
                                        .before<&feed_binder>());
    app.add_systems(engine::Update, system<&feed_binder>("quarnel_app::ui_binder::feed_binder").in_set(UiFeed));
    app.add_systems(engine::Update, system<&drain_binder>("quarnel_app::ui_binder::drain_binder").after(UiInput));
}

}  // namespace quarnel_app::ui_binder
