/*
 * Wires the auction module into the app: its network handlers, the `AuctionOpen` state, and an
 * update system that the session module's `walk_away_system` template supplies for that state.
 */
#include "quarnel_app/ui_auction/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/ui_auction/state.hpp"
#include "quarnel_app/ui_session/session.hpp"
#include "quarnel_app/ui_auction/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_auction {

void UiAuctionPlugin::build(engine::App& app) {
    net::register_handlers(app);
    app.init_resource<AuctionOpen>();
    app.add_systems(engine::Update, ui_session::walk_away_system<AuctionOpen>(
                                        "quarnel_app::ui_session::close_npc_session_out_of_range<AuctionOpen>"));
}

}  // namespace quarnel_app::ui_auction
