/*
 * Wires the gossip window into the app: the server event handlers, the shared GossipState, and
 * three Update systems that check the distance, feed the interface and drain its input.
 */
#include "quarnel_app/interface/ui_gossip/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/interface/ui_gossip/feed.hpp"
#include "quarnel_app/game/ui_gossip/gossip.hpp"
#include "quarnel_app/interface/ui_session/sessions.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_gossip/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_gossip {

void UiGossipPlugin::build(engine::App& app) {
    using engine::system;
    net::register_handlers(app);
    app.init_resource<GossipState>();
    // Runs ahead of the feed so that a menu closed because the player walked away is seen by
    // feed_gossip in the same frame.
    app.add_systems(engine::Update, ui_session::walk_away_system<GossipState>(
                                        "quarnel_app::ui_session::close_npc_session_out_of_range<GossipState>")
                                        .before<&feed_gossip>());
    app.add_systems(engine::Update, system<&feed_gossip>("quarnel_app::ui_gossip::feed_gossip").in_set(UiFeed));
    // Ordered after the input set so that picks made in this frame are already queued when they
    // are drained.
    app.add_systems(engine::Update, system<&drain_gossip>("quarnel_app::ui_gossip::drain_gossip").after(UiInput));
}

}  // namespace quarnel_app::ui_gossip
