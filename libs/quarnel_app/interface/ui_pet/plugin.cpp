/*
 * Wires the pet bar into the application: net handlers, the bar resource, the script calls' press
 * hook and the Update systems. Server events write the bar, the feeds in UnitFeed carry it to the
 * interface, and the drains after UiInput serve what the interface queued. Presses take a separate
 * path: the script calls reach them through a function pointer and they run as a one-shot system.
 */
#include "quarnel_app/interface/ui_pet/plugin.hpp"

#include <optional>

#include "engine/app/main_schedule.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/interface/script_calls/apply.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_action/plugin.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/interface/ui_pet/drain.hpp"
#include "quarnel_app/interface/ui_pet/feed.hpp"
#include "quarnel_app/interface/ui_pet/menu.hpp"
#include "quarnel_app/interface/ui_pet/unit_feed.hpp"
#include "quarnel_app/interface/ui_pet_stats/plugin.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
// Last: `ui_pet::net` would hide the session's `net` from the headers above.
#include "quarnel_app/interface/ui_pet/net.hpp"

namespace quarnel_app::ui_pet {

namespace plugin_detail {

constexpr engine::log::Target kLog{"quarnel_app::ui_pet"};
// The one-shot press system, registered on first use.
struct PressSystem {
    // Empty until the first press, then kept for the later ones.
    std::optional<engine::SystemId> id;
};

// Runs drain::serve_press at once on the world, with the slot and its action word as input.
void press(engine::World& world, uint32_t slot, uint32_t word) {
    auto& system = world.init_resource<PressSystem>();
    // Guarded by the stored id, as registering on each press would add a further system every
    // time.
    if (!system.id) system.id = world.register_system("quarnel_app::ui_pet::drain::serve_press", &drain::serve_press);
    // Copied out so that no reference into the world's resources is needed while the system runs
    // on that world.
    const engine::SystemId id = *system.id;
    // A false result means the system did not run; the press is reported and not tried again here.
    if (!world.run_system_with(id, drain::PressAsk{slot, word}))
        engine::log::warn(kLog, "ui_pet: a press of slot {} could not run (what it needs is missing)", slot);
}

}  // namespace plugin_detail

void UiPetPlugin::build(engine::App& app) {
    using engine::system;
    net::register_handlers(app);
    app.init_resource<PetBar>();
    // The script calls press the bar and give the orders through this plug-in.
    app.init_resource<script_calls::ScriptCallPanels>();
    // The resource has to exist before it is reached into, hence the init above. From here on the
    // script calls can press without knowing this module's drain.
    app.world().res_mut<script_calls::ScriptCallPanels>()->pet_press = &plugin_detail::press;
    // The old-target clear precedes the bar feed, so the feed shows its effect in the same frame.
    // The cooldown events follow the set that feed_pet_bar precedes. feed_pet_menu has no order
    // against the other feeds. Both drains wait for UiInput, so that requests queued there are
    // served in the same frame.
    app.add_systems(
        engine::Update,
        engine::group(system<&drain::pet_stop_on_old_target_clear>(
                          "quarnel_app::ui_pet::drain::pet_stop_on_old_target_clear")
                          .in_set(UnitFeed)
                          .before<&spell::targeting::feed_targeting_to_vm>(),
                      system<&bar::feed_pet_bar>("quarnel_app::ui_pet::bar::feed_pet_bar")
                          .in_set(UnitFeed)
                          .after<&drain::pet_stop_on_old_target_clear>()
                          .after(ui_pet_stats::PetSnapshot)
                          .before(ui_action::CooldownEvents),
                      system<&bar::fire_pet_cooldown_events>("quarnel_app::ui_pet::bar::fire_pet_cooldown_events")
                          .in_set(UnitFeed)
                          .after(ui_action::CooldownEvents),
                      system<&unit::feed_pet_unit>("quarnel_app::ui_pet::unit::feed_pet_unit")
                          .in_set(UnitFeed)
                          .after(ui_pet_stats::PetSnapshot),
                      system<&menu::feed_pet_menu>("quarnel_app::ui_pet::menu::feed_pet_menu").in_set(UnitFeed),
                      system<&drain::drain_pet_actions>("quarnel_app::ui_pet::drain::drain_pet_actions")
                          .after(UiInput)
                          .after(target::TargetUpdate),
                      system<&menu::drain_pet_menu>("quarnel_app::ui_pet::menu::drain_pet_menu").after(UiInput)));
}

}  // namespace quarnel_app::ui_pet
