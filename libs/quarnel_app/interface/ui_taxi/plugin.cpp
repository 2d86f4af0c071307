/*
 * Assembles the flight map: registers the server-event handlers, creates the resources they share
 * with the frame systems, and schedules those systems in Update. Events fill TaxiState, feed_taxi
 * turns it into the displayed map and the route cache, and drain_taxi answers the player's clicks
 * from both.
 */
#include "quarnel_app/interface/ui_taxi/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/interface/ui_taxi/feed.hpp"
#include "quarnel_app/interface/ui_taxi/routing/catalogs.hpp"
#include "quarnel_app/interface/ui_taxi/routing/nodes.hpp"
#include "quarnel_app/interface/ui_taxi/state.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_taxi/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_taxi {

void UiTaxiPlugin::build(engine::App& app) {
    using engine::system;
    net::register_handlers(app);
    // feed_taxi and drain_taxi take this state and the route cache as plain, non-optional
    // parameters, so both must exist before the first update.
    app.init_resource<TaxiState>();
    app.init_resource<routing::TaxiRouteCache>();
    // What the handlers and the feed's message lines read and write.
    app.init_resource<::quarnel_app::net::GuidIndex>();
    app.init_resource<ui_chat::feed::ChatLog>();
    app.init_resource<sound::message::MessageSounds>();
    // Checked before the feed, so a window closed by walking away is reported closed in that same
    // frame.
    app.add_systems(engine::Update, ui_session::walk_away_system<TaxiState>(
                                        "quarnel_app::ui_session::close_npc_session_out_of_range<TaxiState>")
                                        .before<&feed_taxi>());
    app.add_systems(engine::Update, system<&feed_taxi>("quarnel_app::ui_taxi::feed_taxi").in_set(UiFeed));
    app.add_systems(engine::Update, system<&feed_on_taxi>("quarnel_app::ui_taxi::feed_on_taxi").in_set(UiFeed));
    app.add_systems(engine::Update, system<&drain_taxi>("quarnel_app::ui_taxi::drain_taxi").after(UiInput));
    // No ordering is needed: the feed and the drain take the catalogs as optional and cope with
    // frames in which they are absent.
    app.add_systems(engine::Update,
                    system<&routing::load_taxi_catalogs>("quarnel_app::ui_taxi::routing::load_taxi_catalogs"));
}

}  // namespace quarnel_app::ui_taxi
