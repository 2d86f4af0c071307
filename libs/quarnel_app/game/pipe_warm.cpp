/*
 * Wires the warm-up into the app: the resources first, then the systems of the main schedules, and
 * last the pipeline watcher in the render app when there is one. The main world and the render
 * world are joined only by the PipeWatch that both receive.
 */
#include "quarnel_app/game/pipe_warm.hpp"

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_app/game/pipe_warm/pass.hpp"
#include "quarnel_app/game/pipe_warm/watch.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::pipe_warm {

void plugin(engine::App& app) {
    namespace stage = quarnel_world::schedule::WorldStage;
    // Both worlds get a copy of this one object, so copies have to refer to the same counts for
    // the render side's numbers to reach the main systems.
    PipeWatch watch;
    app.world().insert_resource(watch);
    app.init_resource<WarmPass>();
    // The group is not chained, so this call sets no order among the four systems.
    app.add_systems(engine::Last, engine::group(engine::system<&publish_cover>("pipe_warm::publish_cover"),
                                                 engine::system<&publish_compile_burst>("pipe_warm::publish_compile_burst"),
                                                 engine::system<&record_warmed_views>("pipe_warm::record_warmed_views"),
                                                 engine::system<&census_view_classes>("pipe_warm::census_view_classes")));
    app.add_systems(engine::Update, engine::system<&run_warm_pass>("pipe_warm::run_warm_pass").before(stage::Present));
    app.add_systems(engine::PostUpdate, engine::system<&warm_effect_lane>("pipe_warm::warm_effect_lane")
                                            .after<&quarnel_world::lane::begin_effect_frame>());
    app.add_systems(engine::Update, engine::system<&warm_ui_quad_lane>("pipe_warm::warm_ui_quad_lane").in_set(ui_pass::UiQuadAppend));
    // Without a render app nothing registered here watches the pipeline cache.
    if (engine::SubApp* render = app.render_app()) {
        render->world().insert_resource(watch);
        render->add_systems(engine::Render, engine::system<&watch_pipelines>("pipe_warm::watch_pipelines").in_set(engine::render::Cleanup));
    }
}

}  // namespace quarnel_app::pipe_warm
