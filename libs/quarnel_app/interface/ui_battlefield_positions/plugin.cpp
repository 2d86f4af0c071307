/*
 * Wires the markers into the app: the shared resource and the world-entry message are set up
 * first, then the net handler that fills the resource and the three Update systems that reset,
 * show and request positions.
 */
#include "quarnel_app/interface/ui_battlefield_positions/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/interface/ui_battlefield_positions/feed.hpp"
#include "quarnel_app/interface/ui_battlefield_positions/state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_app/interface/ui_battlefield_positions/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_battlefield_positions {

void BattlefieldPositionsPlugin::build(engine::App& app) {
    app.init_resource<BattlefieldPositions>();
    app.add_message<::quarnel_app::net::EnteredWorldMessage>();
    net::register_handlers(app);
    // Without this order the feed could push the old answer once more in the frame of the world
    // entry.
    app.add_systems(engine::Update,
                    engine::system<&reset_on_world_enter>("quarnel_app::ui_battlefield_positions::reset_on_world_enter")
                        .before<&feed_battlefield_positions>());
    app.add_systems(engine::Update, engine::system<&feed_battlefield_positions>(
                                        "quarnel_app::ui_battlefield_positions::feed_battlefield_positions")
                                        .in_set(UiFeed));
    // Running after UiInput lets the drain see requests raised by input in the same frame.
    app.add_systems(engine::Update, engine::system<&drain_battlefield_positions>(
                                        "quarnel_app::ui_battlefield_positions::drain_battlefield_positions")
                                        .after(UiInput));
}

}  // namespace quarnel_app::ui_battlefield_positions
