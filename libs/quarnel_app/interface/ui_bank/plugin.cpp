/*
 * Wires the bank into the app: event handlers, the resources they share with the systems, and
 * three systems on Update. The order matters: the distance check runs before feed_bank, so a bank
 * it closes is reported in the same frame, and drain_bank runs after UiInput to pick up what the
 * interface asked for.
 */
#include "quarnel_app/interface/ui_bank/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/ui_bank/feed.hpp"
#include "quarnel_app/interface/ui_bank/state.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_bank/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_bank {

void UiBankPlugin::build(engine::App& app) {
    net::register_handlers(app);
    // The handlers and systems take these two without an Option, so they are created here.
    app.init_resource<BankOpen>();
    app.init_resource<BankErrors>();
    // Where the feed's lines go.
    app.init_resource<ui_chat::feed::ChatLog>();
    app.init_resource<sound::message::MessageSounds>();
    app.add_systems(engine::Update, ui_session::walk_away_system<BankOpen>(
                                        "quarnel_app::ui_session::close_npc_session_out_of_range<BankOpen>")
                                        .before<&feed_bank>());
    app.add_systems(engine::Update, engine::system<&feed_bank>("quarnel_app::ui_bank::feed_bank").in_set(UiFeed));
    app.add_systems(engine::Update, engine::system<&drain_bank>("quarnel_app::ui_bank::drain_bank").after(UiInput));
}

}  // namespace quarnel_app::ui_bank
