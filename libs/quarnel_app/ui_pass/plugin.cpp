/*
 * Wires the interface quad pass into the app: resources and plug-ins, two start-up systems, and
 * the order within an update, which is clear, append, rebuild.
 */
#include "quarnel_app/ui_pass/plugin.hpp"

#include <cstdlib>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/render/material2d.hpp"
#include "quarnel_app/opaque2d/plugin.hpp"
#include "quarnel_app/ui_gamma/plugin.hpp"
#include "quarnel_app/ui_pass/camera.hpp"
#include "quarnel_app/ui_pass/diagnostics.hpp"
#include "quarnel_app/ui_pass/material.hpp"
#include "quarnel_app/ui_pass/mesh_builder.hpp"
#include "quarnel_app/ui_pass/quad.hpp"
#include "quarnel_app/ui_script/cost.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::ui_pass {

void init_white_texture(engine::ResMut<engine::Assets<engine::Image>> images, engine::Commands commands) {
    engine::Image white = engine::Image::solid(1, 1, {255, 255, 255, 255}, engine::gpu::Format::RGBA8Srgb);
    white.keep_cpu = false;
    white.keep_gpu = true;
    // Reserving first gives the id to insert under and the handle to publish. The resource goes
    // through commands, so it exists only once those have been applied.
    engine::Handle<engine::Image> handle = images->reserve_handle();
    // A just-reserved id is current, so the insert cannot be refused.
    if (!images->insert(handle.id(), std::move(white))) std::abort();
    commands.insert_resource(UiWhiteTexture{std::move(handle)});
}

void PlayerUiPlugin::build(engine::App& app) {
    namespace stage = quarnel_world::schedule::WorldStage;
    app.init_resource<UiQuads>();
    app.init_resource<UiMeshCost>();
    app.init_resource<ui_script::UiCostWanted>();
    app.add_plugin(engine::Material2dPlugin<UiQuadMaterial>{});
    app.add_plugin(ui_gamma::UiGammaPlugin{});
    app.add_plugin(opaque2d::SkipEmptyOpaque2dPlugin{});
    app.add_systems(engine::Startup, engine::group(engine::system<&spawn_ui_camera>("ui_pass::spawn_ui_camera"),
                                                   engine::system<&init_white_texture>("ui_pass::init_white_texture")));
    // Only the append set is tied to the input stage; the clearing system is ordered against the
    // set alone.
    app.configure_sets(engine::Update, engine::sets({UiQuadAppend}).after(stage::Input));
    // Running before the set keeps the clear from removing quads appended in the same update.
    app.add_systems(engine::Update, engine::system<&clear_ui_overlays>("ui_pass::clear_ui_overlays").before(UiQuadAppend));
    // Running after the set lets the rebuild see this update's quads. A system that appends
    // outside UiQuadAppend has no such guarantee.
    app.add_systems(engine::Update, engine::system<&rebuild_ui_mesh>("ui_pass::rebuild_ui_mesh").after(UiQuadAppend));
}

}  // namespace quarnel_app::ui_pass
