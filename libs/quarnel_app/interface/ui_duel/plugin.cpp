/*
 * Wires the duel feature into the app: first the resources its handlers and systems work on, then
 * the network handlers, then the three per-frame systems.
 */
#include "quarnel_app/interface/ui_duel/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_duel/feed.hpp"
#include "quarnel_app/interface/ui_duel/state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_duel/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_duel {

void UiDuelPlugin::build(engine::App& app) {
    // The handlers and systems take DuelState as a required parameter, unlike their optional ones,
    // so it has to exist before they run.
    app.init_resource<DuelState>();
    app.init_resource<ui_action::UiErrorKeys>();
    app.init_resource<ui_chat::feed::ChatLog>();
    app.init_resource<sound::message::MessageSounds>();
    net::register_handlers(app);
    // Ticking first lets a number that falls due reach the chat in the same frame.
    app.add_systems(engine::Update,
                    engine::system<&tick_countdown>("quarnel_app::ui_duel::tick_countdown").before<&feed_duel>());
    app.add_systems(engine::Update, engine::system<&feed_duel>("quarnel_app::ui_duel::feed_duel").in_set(UiFeed));
    app.add_systems(engine::Update, engine::system<&drain_duel>("quarnel_app::ui_duel::drain_duel").after(UiInput));
}

}  // namespace quarnel_app::ui_duel
