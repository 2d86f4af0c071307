/*
 * Registers the unit feeds, the plate feed and the targeting drain, and creates the resources they
 * share. Each runs in Update at a fixed place around input, painting and targeting, while the
 * language table is loaded in Startup.
 */
#include "quarnel_app/ui_unit/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/target/plugin.hpp"
#include "quarnel_app/ui_script/lifecycle/entry_load.hpp"
#include "quarnel_app/ui_sets.hpp"
#include "quarnel_app/ui_unit/feeds.hpp"
#include "quarnel_app/ui_unit/languages.hpp"
#include "quarnel_app/ui_unit/plates.hpp"
#include "quarnel_app/vplates.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_unit {

void UiUnitPlugin::build(engine::App& app) {
    using engine::system;
    app.init_resource<UnitFeedMemos>();
    app.init_resource<vplates::PlateHover>();
    app.init_resource<vplates::PlateClicks>();
    // The loader gives up when WorldAssets is absent and is not run again, so it has to follow the
    // set that provides the assets.
    app.add_systems(engine::Startup, system<&load_default_languages>("quarnel_app::ui_unit::load_default_languages")
                                         .after(quarnel_assets::AssetSet));
    // The chain ends follow the token table that feed_units stores; the party's tokens come before
    // the auras that name them. None of them feeds a half-built or absent in-game interface.
    app.add_systems(engine::Update,
                    engine::group(system<&feed_units>("quarnel_app::ui_unit::feed_units"),
                                  system<&feed_party>("quarnel_app::ui_unit::feed_party"),
                                  system<&feed_chain_units>("quarnel_app::ui_unit::feed_chain_units"),
                                  system<&feed_auras>("quarnel_app::ui_unit::feed_auras"))
                        .chain()
                        .in_set(UiFeed)
                        .in_set(UnitFeed)
                        .run_if(ui_script::lifecycle::ingame_ui_up()));
    // Has no run condition of its own: feed_nameplates checks for the interpreter itself and must
    // still run without a player or view to retire the plates.
    app.add_systems(engine::Update, system<&feed_nameplates>("quarnel_app::ui_unit::feed_nameplates")
                                        .in_set(vplates::VPlateSet)
                                        .after(UiInput)
                                        .before(UiPaint));
    // Placed so that requests queued by scripts during this frame's input reach the selection
    // before targeting works with it.
    app.add_systems(engine::Update, system<&drain_unit_requests>("quarnel_app::ui_unit::drain_unit_requests")
                                        .after(UiInput)
                                        .before(target::TargetUpdate));
}

}  // namespace quarnel_app::ui_unit
