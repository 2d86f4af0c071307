/*
 * Registers the two reputation systems in Update and no resource of its own; the feed runs only
 * while the in-game interface is up.
 */
#include "quarnel_app/interface/ui_reputation/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/interface/ui_reputation/feed.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_load.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_reputation {

void UiReputationPlugin::build(engine::App& app) {
    app.add_systems(engine::Update, engine::system<&feed_reputation>("quarnel_app::ui_reputation::feed_reputation")
                                        .in_set(UiFeed)
                                        .run_if(ui_script::lifecycle::ingame_ui_up()));
    // No run condition is needed here, since the drain returns at once without an interpreter and
    // sends nothing when no change is queued.
    app.add_systems(engine::Update,
                    engine::system<&drain_reputation_sends>("quarnel_app::ui_reputation::drain_reputation_sends")
                        .after(UiInput));
}

}  // namespace quarnel_app::ui_reputation
