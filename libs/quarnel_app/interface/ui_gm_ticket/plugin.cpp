/*
 * Wires the GM ticket feature into the app: the event handlers, the two resources they and the
 * systems share, the one-time table load and the per-frame feed and drain. The handlers write
 * GmTicketState, and the systems pick the changes up on Update.
 */
#include "quarnel_app/interface/ui_gm_ticket/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/interface/ui_gm_ticket/feed.hpp"
#include "quarnel_app/interface/ui_gm_ticket/state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_app/interface/ui_gm_ticket/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_gm_ticket {

void UiGmTicketPlugin::build(engine::App& app) {
    net::register_handlers(app);
    app.init_resource<GmTicketState>();
    app.init_resource<GmTicketFeedState>();
    // The loader gives up without a retry when WorldAssets or its chain is absent, so it has to
    // come after the asset set.
    app.add_systems(engine::Startup, engine::system<&load_gm_ticket_dbc>("quarnel_app::ui_gm_ticket::load_gm_ticket_dbc")
                                         .after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update,
                    engine::system<&feed_gm_ticket>("quarnel_app::ui_gm_ticket::feed_gm_ticket").in_set(UiFeed));
    app.add_systems(engine::Update,
                    engine::system<&drain_gm_ticket>("quarnel_app::ui_gm_ticket::drain_gm_ticket").after(UiInput));
}

}  // namespace quarnel_app::ui_gm_ticket
