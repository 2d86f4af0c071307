/*
 * Wires the auction house into the app: the server event handlers, the resources and three Update
 * systems. Server answers reach AuctionOpen through the handlers, feed_auction shows that state to
 * the interface, and drain_auction turns the interface's requests into client commands.
 */
#include "quarnel_app/interface/ui_auction/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/item_sub_classes.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/ui_auction/auction_houses.hpp"
#include "quarnel_app/interface/ui_auction/feed.hpp"
#include "quarnel_app/interface/ui_auction/requests.hpp"
#include "quarnel_app/interface/ui_auction/state.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_items/tables.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_load.hpp"
#include "quarnel_app/interface/ui_session/session.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_auction/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_auction {

void UiAuctionPlugin::build(engine::App& app) {
    // `net` means this module's namespace here, not the session's, because of the header included
    // last.
    net::register_handlers(app);
    app.init_resource<AuctionOpen>();
    // What the feed reads and writes beside its own state.
    app.init_resource<items::Items>();
    app.init_resource<ui_chat::feed::ChatLog>();
    app.init_resource<sound::message::MessageSounds>();
    // Runs before the feed so that a house closed by distance is reported to the interface in the
    // same frame.
    app.add_systems(engine::Update, ui_session::walk_away_system<AuctionOpen>(
                                        "quarnel_app::ui_session::close_npc_session_out_of_range<AuctionOpen>")
                                        .before<&feed_auction>());
    app.add_systems(engine::Update, engine::system<&feed_auction>("quarnel_app::ui_auction::feed_auction")
                                        .in_set(UiFeed)
                                        .after(UnitFeed)
                                        .run_if(ui_script::lifecycle::ingame_ui_up()));
    // Runs after UiInput so that requests made by this frame's input go out without a frame's
    // delay. It has no run condition; drain_auction itself returns when there is no script host.
    app.add_systems(engine::Update,
                    engine::system<&drain_auction>("quarnel_app::ui_auction::drain_auction").after(UiInput));
}

}  // namespace quarnel_app::ui_auction
