/*
 * Registers the aura resources and hooks the per-frame feed, the cancel drain and the leave-world
 * clean-up into the app's schedules.
 */
#include "quarnel_app/interface/ui_aura/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "engine/ecs/state.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/interface/ui_aura/feed.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_aura {

void UiAuraPlugin::build(engine::App& app) {
    using engine::system;
    app.init_resource<AuraDurations>();
    // feed_auras takes the cache and its memory as plain ResMut parameters, so both must exist
    // before its first run.
    app.init_resource<PlayerAuraCache>();
    app.init_resource<AuraFeedMemory>();
    app.add_systems(engine::Update,
                    system<&feed_auras>("quarnel_app::ui_aura::feed_auras").in_set(UnitFeed).in_set(AuraEvents));
    // Running after UiInput lets requests queued in that set go out in the same update.
    app.add_systems(engine::Update,
                    system<&drain_aura_cancels>("quarnel_app::ui_aura::drain_aura_cancels").after(UiInput));
    app.add_systems(engine::OnExit(char_select::ClientState::InWorld),
                    system<&end_session_aura_state>("quarnel_app::ui_aura::end_session_aura_state"));
}

}  // namespace quarnel_app::ui_aura
