#include "quarnel_app/interface/ui_battlefield/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/ui_battlefield/feed.hpp"
#include "quarnel_app/interface/ui_battlefield/state.hpp"
#include "quarnel_app/interface/ui_battlefield_score/feed.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_dialog_verbs/feed.hpp"
#include "quarnel_app/game/ui_dialog_verbs/state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_battlefield/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_battlefield {

void BattlefieldPlugin::build(engine::App& app) {
    using engine::system;
    app.init_resource<Battlefield>();
    // What the systems read besides: the queue status, where the lines go.
    app.init_resource<ui_dialog_verbs::BattlefieldQueue>();
    app.init_resource<ui_chat::feed::ChatLog>();
    app.init_resource<sound::message::MessageSounds>();
    app.add_message<::quarnel_app::net::EnteredWorldMessage>();
    net::register_handlers(app);
    // The window closes by its own rule, on the distance from where it opened (the feed's step), not
    // by the walk-away check of the NPC windows: the battlemaster may stand farther than it reaches.
    app.add_systems(engine::Update,
                    system<&reset_on_world_enter>("quarnel_app::ui_battlefield::reset_on_world_enter")
                        .in_set(UiFeed)
                        .before<&feed_battlefield>());
    app.add_systems(engine::Update, system<&feed_battlefield>("quarnel_app::ui_battlefield::feed_battlefield")
                                        .in_set(UiFeed)
                                        .before<&ui_battlefield_score::feed_battlefield_score>()
                                        .before<&ui_dialog_verbs::feed_dialog_verbs>());
    app.add_systems(engine::Update,
                    system<&drain_battlefield>("quarnel_app::ui_battlefield::drain_battlefield").after(UiInput));
}

}  // namespace quarnel_app::ui_battlefield
