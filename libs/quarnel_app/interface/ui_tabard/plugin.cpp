/*
 * Wires the designer into the app: it registers the server-event handlers, creates the resources
 * and the message its systems take, and adds those systems to Update. The feed sits in the middle:
 * what changes the state by itself runs before it, and the drain of the player's requests waits
 * for the input.
 */
#include "quarnel_app/interface/ui_tabard/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/interface/ui_tabard/feed.hpp"
#include "quarnel_app/interface/ui_tabard/state.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_tabard/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_tabard {

void TabardUiPlugin::build(engine::App& app) {
    net::register_handlers(app);
    app.init_resource<TabardOpen>();
    app.init_resource<TabardDesign>();
    // What the feed reads and writes beside its own state.
    app.init_resource<ui_guild::GuildState>();
    app.init_resource<portrait::PaperDollBooth>();
    app.init_resource<ui_chat::feed::ChatLog>();
    app.init_resource<sound::message::MessageSounds>();
    app.add_message<::quarnel_app::net::EnteredWorldMessage>();
    // Ahead of the feed, so that in the frame of a world login the feed already works on the reset
    // state.
    app.add_systems(engine::Update,
                    engine::system<&reset_on_world_enter>("quarnel_app::ui_tabard::reset_on_world_enter")
                        .before<&feed_tabard>());
    // Works through NpcSession<TabardOpen>; ahead of the feed, so a close by distance can reach
    // the interface in the same frame.
    app.add_systems(engine::Update, ui_session::walk_away_system<TabardOpen>(
                                        "quarnel_app::ui_session::close_npc_session_out_of_range<TabardOpen>")
                                        .before<&feed_tabard>());
    app.add_systems(engine::Update, engine::system<&feed_tabard>("quarnel_app::ui_tabard::feed_tabard").in_set(UiFeed));
    app.add_systems(engine::Update,
                    engine::system<&drain_tabard>("quarnel_app::ui_tabard::drain_tabard").after(UiInput));
}

}  // namespace quarnel_app::ui_tabard
