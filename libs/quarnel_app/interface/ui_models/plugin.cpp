#include "quarnel_app/interface/ui_models/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/interface/ui_models/compose.hpp"
#include "quarnel_app/interface/ui_models/driver.hpp"
#include "quarnel_app/game/ui_models/dump.hpp"
#include "quarnel_app/interface/ui_models/reap.hpp"
#include "quarnel_app/interface/ui_models/rig.hpp"
#include "quarnel_app/game/ui_models/tiles.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/session/ui_sets.hpp"

namespace quarnel_app::ui_models {

void UiModelsPlugin::build(engine::App& app) {
    // 1. The atlas and the driver's state.
    app.init_resource<UiModelTiles>();
    app.world().insert_non_send_resource(TileState{});
    // 2. The cameras and the light pool.
    app.add_systems(engine::Startup, engine::system<&setup_tiles>("quarnel_app::ui_models::setup_tiles"));
    // 3. An interface change throws every tile away before the driver runs.
    app.add_systems(engine::Update,
                    engine::system<&forget_dead_vm_tiles>("quarnel_app::ui_models::forget_dead_vm_tiles").in_set(UiFeed));
    // 4. The driver.
    app.add_systems(engine::Update, engine::system<&sync_tiles>("quarnel_app::ui_models::sync_tiles")
                                        .after(UiInput)
                                        .after<&forget_dead_vm_tiles>());
    // 5. The composition.
    app.add_systems(engine::Update, engine::system<&compose_tiles>("quarnel_app::ui_models::compose_tiles")
                                        .in_set(ui_pass::UiQuadAppend)
                                        .after<&sync_tiles>());
    // 6. The variant reaping.
    app.add_systems(engine::Update, engine::system<&reap_tile_variants>("quarnel_app::ui_models::reap_tile_variants"));
    // 7. The atlas dump.
    app.add_systems(engine::Update, engine::system<&dump_atlas>("quarnel_app::ui_models::dump_atlas").after<&sync_tiles>());
    // The warm-up pass's twin of the tile camera.
    install_warm_tile_maker(app);
}

void UiModelsPlugin::finish(engine::App& app) { provide_tile_device(app); }

}  // namespace quarnel_app::ui_models
