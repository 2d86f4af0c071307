/*
 * Connects the static store to the app's schedule. In PostUpdate, flush_system bakes dirty cells,
 * cull_system decides what the world camera sees, and publish_system hands the result to GxWorld
 * for the render side. The three share the StaticGx resource and must run in that order, so that
 * culling sees this frame's bakes and publishing sees this frame's culling. Each does nothing when
 * the store is absent.
 */
#include "quarnel_world/static_gx/plugin.hpp"

#include <cmath>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_world/dev_state.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/placements/assemble.hpp"
#include "quarnel_world/static_gx/bake.hpp"
#include "quarnel_world/static_gx/cull.hpp"
#include "quarnel_world/static_gx/log.hpp"
#include "quarnel_world/static_gx/pick.hpp"
#include "quarnel_world/static_gx/publish.hpp"
#include "quarnel_world/static_gx/render.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_world::static_gx {

namespace {

// An exile is an ordinary model part, so the per-part visibility pass fades it continuously across
// the band: it needs a Visibility to be visited, and its fade centre in the model's own frame, as
// the pass places it by the entity's transform.
std::vector<engine::Entity> spawn_exiles(engine::World& w, const GxFader& f, float alpha, bool visible) {
    std::vector<engine::Entity> out;
    // The global transform is filled in by hand because the culling runs after TransformPropagate,
    // so that pass will not reach a new exile in this frame.
    engine::GlobalTransform global{f.transform.matrix()};
    const uint32_t tag = mesh_tag::alpha_bits(alpha);
    // A fader without a world object is classed as a doodad.
    const auto cls = f.world_object && f.world_object->is_wmo ? model_mat::PartClass::Wmo : model_mat::PartClass::Doodad;
    for (const auto& b : f.batches) {
        // Below full alpha the part starts on its fade twin; at 1.0 it starts on the resting
        // material. Both go into DoodadFade, so the fade pass can swap them later.
        const auto material = alpha < 1.0f ? b.fade_twin : b.resting;
        const engine::Entity e = w.spawn(engine::Mesh3d{b.mesh}, engine::MeshMaterial3d<model_mat::ModelMaterial>{material},
                                         f.transform, global, model_mat::ModelPart{cls, model_mat::blend_class_of(b.blend)},
                                         placements::EntityPathWhy{"exile"}, wmo_portal::pick::PickMesh{b.geometry},
                                         wmo_portal::pick::WorldObject(f.world_object ? *f.world_object : WorldObject{}),
                                         engine::MeshTag{tag},
                                         model_mat::DoodadFade{b.resting, b.fade_twin, f.radius, f.local_centre},
                                         wmo_portal::exterior_cull::ExteriorScene{});
        // Both visibility components are written because CheckVisibility has already run this
        // frame; the inherited value would otherwise not match the state asked for.
        w.insert(e, visible ? engine::Visibility::Inherited : engine::Visibility::Hidden);
        w.insert(e, engine::InheritedVisibility{visible});
        if (b.box) {
            w.insert(e, *b.box);
            w.insert(e, engine::NoAutoAabb{});
        }
        out.push_back(e);
    }
    return out;
}

}  // namespace

void flush_system(engine::World& w) {
    if (auto* gx = w.res_mut<StaticGx>()) flush_static_gx(*gx, w.res_mut<engine::Assets<engine::Mesh>>());
}

void cull_system(engine::World& w) {
    auto* gx = w.res_mut<StaticGx>();
    if (!gx) return;
    // Stays empty when there is no world camera, and cull_static_gx is then given a null view.
    std::optional<GxCullView> view;
    {
        // The block ends the query before culling starts, since the callbacks below spawn and
        // despawn entities in the same world.
        auto q = w.query<engine::Entity, const engine::GlobalTransform&, const engine::Projection&,
                         engine::With<view::WorldCamera>>();
        for (auto [e, g, p] : q) {
            (void)e;
            GxCullView v;
            v.position = glm::vec3(g.m[3]);
            // The camera looks along its negative Z axis, so an identity transform gives (0, 0,
            // -1). Normalizing removes any scale held in the matrix.
            v.forward = glm::normalize(-glm::vec3(g.m[2]));
            const glm::mat4 clip = wmo_portal::exterior_cull::clip_from_world(g, p);
            v.frustum = wmo_portal::exterior_cull::frustum_of(clip);
            // View distance, exterior windows and the interior claim are optional resources; where
            // one is missing, the view keeps its default for that field.
            if (const auto* vd = w.res<view::ViewDistance>()) v.far_clip = vd->far_clip;
            if (const auto* win = w.res<wmo_portal::ExteriorWindows>())
                v.gate = ExteriorGate::build(*win, wmo_portal::exterior_cull::CameraView{g.m, p.clip_from_view()});
            if (const auto* claim = w.res<wmo_portal::CameraInteriorClaim>(); claim && claim->claim)
                v.inside_wmo = claim->claim->room.instance;
            view = v;
            // Only the first world camera found is culled for.
            break;
        }
    }
    // The toggles keep their defaults unless a DebugState resource exists.
    GxCullToggles toggles;
    if (const auto* debug = w.res<dev_state::DebugState>()) {
        toggles.grid_props = debug->models.switches[size_t(model_mat::PartClass::Doodad)];
        toggles.wmos = debug->models.switches[size_t(model_mat::PartClass::Wmo)];
        toggles.portal_cull = debug->models.portal_cull;
    }
    // The culling reaches entities only through these callbacks. They capture the world by
    // reference and must not be kept beyond this call.
    GxCullWorld world;
    world.portal = [&w](engine::Entity e) { return w.get<WmoPortalInstance>(e); };
    world.spawn_exiles = [&w](const GxFader& f, float a, bool visible) { return spawn_exiles(w, f, a, visible); };
    world.despawn = [&w](engine::Entity e) { w.despawn(e); };
    cull_static_gx(*gx, view ? &*view : nullptr, toggles, world);
}

void publish_system(engine::World& w) {
    const auto* gx = w.res<StaticGx>();
    // The output resource must already exist; it is not created here.
    if (!gx || !w.has_resource<GxWorld>()) return;
    // Written without the change mark, which is then set only when something differed, so a still
    // frame is not extracted again.
    auto* out = const_cast<GxWorld*>(w.res<GxWorld>());
    // The returned pointer is dropped on purpose: asking for mutable access is what sets the
    // change mark.
    if (publish_gx_world(*gx, *out)) w.res_mut<GxWorld>();
}

// The Without filter makes repeated runs cheap and also picks up cameras spawned later. Entities
// are collected first because inserting the component changes the very set the query is walking.
void mark_world_camera(engine::World& w) {
    std::vector<engine::Entity> fresh;
    for (auto [e] : w.query<engine::Entity, engine::With<view::WorldCamera>, engine::Without<StaticGxView>>())
        fresh.push_back(e);
    for (auto e : fresh) w.insert(e, StaticGxView{});
}

void StaticGxPlugin::build(engine::App& app) {
    // When the pass is disabled nothing at all is registered, neither the store nor the pick
    // source nor the render side.
    if (!enabled()) return;
    engine::log::info(kLog, "static-gx: ARMED (default; QUARNEL_STATIC_GX=0 opts out) — retained static-world pass");
    auto& w = app.world();
    // A store that is already in the world is kept with its contents. It has to exist before the
    // next line, because the pick source holds a raw pointer to it.
    if (!w.has_resource<StaticGx>()) w.init_resource<StaticGx>();
    w.insert_resource(wmo_portal::pick::StaticPickSource{std::make_shared<StaticGxPick>(w.res<StaticGx>())});
    // The systems change the world directly, so no command application is needed between them.
    app.add_systems(engine::PostUpdate,
                    engine::group(engine::system<&flush_system>("flush_static_gx"),
                                  engine::system<&cull_system>("cull_cells"),
                                  engine::system<&publish_system>("publish_gx_world"))
                        .chain()
                        .no_sync()
                        .after(engine::labels::TransformPropagate)
                        .after(engine::labels::CheckVisibility)
                        // The bake's new meshes are announced in the same frame's asset messages,
                        // so a re-baked cell's mesh reaches the GPU with the record that names it.
                        .before(engine::labels::AssetEvents));
    build_render_side(app);
}

}  // namespace quarnel_world::static_gx
