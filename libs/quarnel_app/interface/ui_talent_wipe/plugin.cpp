/*
 * Wires the talent-reset offer into the app: the network handler writes TalentWipeState, and three
 * Update systems then expire, announce and answer it. That shared state is the link between them,
 * so their order within a frame matters.
 */
#include "quarnel_app/interface/ui_talent_wipe/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/interface/ui_talent_wipe/feed.hpp"
#include "quarnel_app/interface/ui_talent_wipe/state.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_talent_wipe/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_talent_wipe {

void UiTalentWipePlugin::build(engine::App& app) {
    net::register_handlers(app);
    app.init_resource<TalentWipeState>();
    // Where the refusal's line goes.
    app.init_resource<ui_chat::feed::ChatLog>();
    app.init_resource<sound::message::MessageSounds>();
    // Running ahead of the feed means an offer dropped for distance this frame is gone before the
    // feed could announce it.
    app.add_systems(engine::Update, ui_session::walk_away_system<TalentWipeState>(
                                        "quarnel_app::ui_session::close_npc_session_out_of_range<TalentWipeState>")
                                        .before<&feed_talent_wipe>());
    app.add_systems(engine::Update,
                    engine::system<&feed_talent_wipe>("quarnel_app::ui_talent_wipe::feed_talent_wipe").in_set(UiFeed));
    // Placed after UiInput so that confirmations made during this frame's input are drained in the
    // same frame.
    app.add_systems(engine::Update,
                    engine::system<&drain_talent_wipe>("quarnel_app::ui_talent_wipe::drain_talent_wipe").after(UiInput));
}

}  // namespace quarnel_app::ui_talent_wipe
