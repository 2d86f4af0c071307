/*
 * Wires the pet book into the application: the feed and the drain run as Update systems, while
 * casts come in through a function pointer set in the script call panels. That pointer leads to a
 * helper that runs serve_cast as a one-shot system, which supplies the system parameters its
 * caller does not have. The drain is ordered after input and target updates, so it works on what
 * they left in the same frame.
 */
#include "quarnel_app/interface/ui_pet_book/plugin.hpp"

#include <optional>

#include "engine/app/main_schedule.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/interface/script_calls/apply.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_action/plugin.hpp"
#include "quarnel_app/interface/ui_pet_book/drain.hpp"
#include "quarnel_app/interface/ui_pet_book/feed.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_pet_book {

namespace plugin_detail {

constexpr engine::log::Target kLog{"quarnel_app::ui_pet_book"};

// The one-shot cast system, registered on first use.
struct CastSystem {
    // Empty until the first cast; later casts reuse the id and do not register the system again.
    std::optional<engine::SystemId> id;
};

void cast(engine::World& world, uint32_t spell, bool on_self) {
    auto& system = world.init_resource<CastSystem>();
    if (!system.id) system.id = world.register_system("quarnel_app::ui_pet_book::serve_cast", &serve_cast);
    // A run that fails is only logged: the cast is lost and not retried.
    if (!world.run_system_with(*system.id, CastAsk{spell, on_self}))
        engine::log::warn(kLog, "ui_pet_book: a cast of {} could not run (what it needs is missing)", spell);
}

}  // namespace plugin_detail

void UiPetBookPlugin::build(engine::App& app) {
    using engine::system;
    // The script calls cast the pet book's spells through this plug-in.
    app.init_resource<script_calls::ScriptCallPanels>();
    app.world().res_mut<script_calls::ScriptCallPanels>()->cast_pet_spell = &plugin_detail::cast;
    app.add_systems(engine::Update, system<&feed_pet_book>("quarnel_app::ui_pet_book::feed_pet_book")
                                        .in_set(UnitFeed)
                                        .before(ui_action::CooldownEvents));
    app.add_systems(engine::Update, system<&drain_pet_book>("quarnel_app::ui_pet_book::drain_pet_book")
                                        .after(UiInput)
                                        .after(target::TargetUpdate));
}

}  // namespace quarnel_app::ui_pet_book
