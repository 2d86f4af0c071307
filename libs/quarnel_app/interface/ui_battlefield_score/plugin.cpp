/*
 * Wires the score board into the app: its resource, its network handlers and the two Update
 * systems that run on either side of the interface.
 */
#include "quarnel_app/interface/ui_battlefield_score/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/interface/ui_battlefield_score/feed.hpp"
#include "quarnel_app/interface/ui_battlefield_score/state.hpp"
#include "quarnel_app/interface/ui_dialog_verbs/feed.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/interface/world_state_ui/plugin.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_battlefield_score/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_battlefield_score {

void BattlefieldScorePlugin::build(engine::App& app) {
    // The feed, the drain and the network handlers all take this resource as a plain parameter,
    // not an optional one, so it has to exist before they run.
    app.init_resource<BattlefieldScoreboard>();
    net::register_handlers(app);
    app.add_systems(engine::Update,
                    engine::system<&feed_battlefield_score>("quarnel_app::ui_battlefield_score::feed_battlefield_score")
                        .in_set(UiFeed)
                        .before<&ui_dialog_verbs::feed_dialog_verbs>());
    // Ordered after UiInput so that requests made by this frame's input are sent in the same
    // frame.
    app.add_systems(engine::Update, engine::system<&drain_battlefield_score>(
                                        "quarnel_app::ui_battlefield_score::drain_battlefield_score")
                                        .after(UiInput));
}

}  // namespace quarnel_app::ui_battlefield_score
