/*
 * Wires the trainer window into the app: event handlers, the resources its systems take as
 * parameters, and three Update systems whose ordering decides what reaches the scripts within a
 * frame.
 */
#include "quarnel_app/interface/ui_trainer/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/interface/ui_session/sessions.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/interface/ui_trainer/feed.hpp"
#include "quarnel_app/game/ui_trainer/trainer.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_trainer/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_trainer {

void UiTrainerPlugin::build(engine::App& app) {
    using engine::system;
    // Here net is the trainer's own namespace, which is why the session's message type below is
    // spelled from the global scope.
    net::register_handlers(app);
    app.init_resource<TrainerOpen>();
    app.init_resource<TrainerErrors>();
    app.init_resource<TrainerTooltipSubjects>();
    // What the feed reads besides.
    app.init_resource<ui_action::PlayerActions>();
    app.init_resource<items::Items>();
    app.add_message<::quarnel_app::net::FieldChanged>();
    // Running before the feed lets a window closed by distance be reported in the same update.
    app.add_systems(engine::Update, ui_session::walk_away_system<TrainerOpen>(
                                        "quarnel_app::ui_session::close_npc_session_out_of_range<TrainerOpen>")
                                        .before<&feed_trainer>());
    app.add_systems(engine::Update, system<&feed_trainer>("quarnel_app::ui_trainer::feed_trainer")
                                        .in_set(UiFeed)
                                        .in_set(TrainerFeed)
                                        .after(UnitFeed));
    // Placed after UiInput so requests raised by input are drained in the same update.
    app.add_systems(engine::Update, system<&drain_trainer>("quarnel_app::ui_trainer::drain_trainer").after(UiInput));
}

}  // namespace quarnel_app::ui_trainer
