/*
 * Wires the interface quad pass into the application and holds two of its systems, one that makes
 * the white image at start-up and one that counts material events at the end of a frame. Within a
 * frame the overlay lane is emptied, the writers in the append set push their quads, and the mesh
 * builder then reads both lanes. The builder takes the white image's resource as optional and
 * keeps no batches until it exists.
 */
#include "quarnel_app/render2d/ui_pass/plugin.hpp"

#include <cstdlib>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/material2d.hpp"
#include "quarnel_app/render2d/opaque2d/plugin.hpp"
#include "quarnel_app/render2d/ui_gamma/plugin.hpp"
#include "quarnel_app/render2d/ui_pass/camera.hpp"
#include "quarnel_app/render2d/ui_pass/diagnostics.hpp"
#include "quarnel_app/render2d/ui_pass/material.hpp"
#include "quarnel_app/render2d/ui_pass/mesh_builder.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/render2d/ui_script/cost.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::ui_pass {

void init_white_texture(engine::ResMut<engine::Assets<engine::Image>> images, engine::Commands commands) {
    engine::Image white = engine::Image::solid(1, 1, {255, 255, 255, 255}, engine::gpu::Format::RGBA8Srgb);
    white.keep_cpu = false;
    white.keep_gpu = true;
    engine::Handle<engine::Image> handle = images->reserve_handle();
    // A just-reserved id is current, so the insert cannot be refused.
    if (!images->insert(handle.id(), std::move(white))) std::abort();
    // Published after the image is stored, so whoever finds the resource finds a handle with an
    // image behind it.
    commands.insert_resource(UiWhiteTexture{std::move(handle)});
}

void count_material_events(engine::MessageReader<engine::AssetEvent<UiQuadMaterial>> events,
                           engine::Res<engine::Assets<UiQuadMaterial>> materials, engine::Local<uint32_t> logged) {
    using Event = engine::AssetEvent<UiQuadMaterial>;
    if (!ui_pass_switches().cost) {
        // Catches the reader up, so no backlog is counted later.
        events.mark_all_read();
        return;
    }
    uint64_t added = 0, modified = 0, unused = 0;
    for (const Event* e : events.read()) {
        switch (e->kind) {
            case Event::LoadedWithDependencies: break;
            case Event::Removed:
            case Event::Unused: ++unused; break;
            case Event::Added: ++added; break;
            case Event::Modified: {
                ++modified;
                // At most 100 lines of their own in a process's life: a busy interface modifies thousands.
                if (*logged >= 100) break;
                // The count persists between runs of the system and rises before the lookup, so a
                // material that is already gone uses up one of the lines without printing it.
                ++*logged;
                if (const UiQuadMaterial* m = materials->get(e->id))
                    engine::log::info("[ui-mat] modified {} texture={}", debug_form(e->id), debug_path(m->quad_texture));
                break;
            }
        }
    }
    if (added || modified || unused) engine::log::info("[ui-mat] added={} modified={} unused={}", added, modified, unused);
}

void PlayerUiPlugin::build(engine::App& app) {
    namespace stage = quarnel_world::schedule::WorldStage;
    // The systems added below take the quad lanes and the cost as required resources, so both are
    // created here.
    app.init_resource<UiQuads>();
    app.init_resource<UiMeshCost>();
    app.init_resource<ui_script::UiCostWanted>();
    app.add_plugin(engine::Material2dPlugin<UiQuadMaterial>{});
    app.add_plugin(ui_gamma::UiGammaPlugin{});
    app.add_plugin(opaque2d::SkipEmptyOpaque2dPlugin{});
    app.add_systems(engine::Startup, engine::group(engine::system<&spawn_ui_camera>("ui_pass::spawn_ui_camera"),
                                                   engine::system<&init_white_texture>("ui_pass::init_white_texture")));
    app.configure_sets(engine::Update, engine::sets({UiQuadAppend}).after(stage::Input));
    // Must stay before the append set; later, it would wipe quads pushed in the same frame.
    app.add_systems(engine::Update, engine::system<&clear_ui_overlays>("ui_pass::clear_ui_overlays").before(UiQuadAppend));
    // Must stay after the append set, so that this frame's overlay is complete when it is compared
    // with the previous one and drawn.
    app.add_systems(engine::Update, engine::system<&rebuild_ui_mesh>("ui_pass::rebuild_ui_mesh").after(UiQuadAppend));
    app.add_systems(engine::Last, engine::system<&count_material_events>("ui_pass::count_material_events"));
}

}  // namespace quarnel_app::ui_pass
