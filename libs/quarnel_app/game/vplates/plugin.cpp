/*
 * Registers the plates' shared records and their two Update systems, chained so that a frame's
 * switch writes are applied before the plate pass runs.
 */
#include "quarnel_app/game/vplates/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/game/vplates.hpp"
#include "quarnel_app/game/vplates/drive.hpp"

namespace quarnel_app::vplates {

void VPlatesPlugin::build(engine::App& app) {
    using engine::system;
    app.init_resource<VPlateMode>();
    app.init_resource<VPlates>();
    app.init_resource<PlateHover>();
    app.init_resource<PlateClicks>();
    // Each after() ties a system to its input: the interface's input for the switch writes, the
    // updated target for the plate pass.
    app.add_systems(engine::Update,
                    engine::group(system<&apply_plate_verbs>("quarnel_app::vplates::apply_plate_verbs").after(UiInput),
                                  system<&drive_vplates>("quarnel_app::vplates::drive_vplates").after(target::TargetUpdate))
                        .chain()
                        .in_set(VPlateSet));
}

}  // namespace quarnel_app::vplates
