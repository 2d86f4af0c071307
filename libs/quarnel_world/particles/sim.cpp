/*
 * Steps the scene's particle emitters once a frame and hands the shown ones to the effect lane.
 * simulate_particles gathers one frame record and then walks the emitters; a closed gate, a lost
 * joint or an idle timeline ends an emitter's turn before the later steps. Child emitters have to
 * be wired before that walk, because stepping and drawing read them from the parent's own list.
 * The scene gates are plain tests on the camera's claim, the exterior gate and the rooms, which
 * the world camera's visibility step combines.
 */
#include "quarnel_world/particles/sim.hpp"

#include <optional>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/lane/render.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/particles/model.hpp"
#include "quarnel_world/particles/sim_steps.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_world::particles {

namespace {

using engine::Entity;
using engine::World;
namespace ec = wmo_portal::exterior_cull;

}  // namespace

// The view distance, claim and windows are optional resources. A missing one leaves its field at
// the default, so far stays 350 without a ViewDistance.
SceneFrame scene_gates(const World& w, const engine::GlobalTransform& camera, const engine::Projection& projection) {
    SceneFrame s;
    if (const auto* d = w.res<view::ViewDistance>()) s.far = d->far_clip;
    if (const auto* c = w.res<wmo_portal::CameraInteriorClaim>()) s.claim = c->claim;
    if (const auto* windows = w.res<wmo_portal::ExteriorWindows>())
        s.gate = ec::ExteriorGate::build(*windows, ec::CameraView{camera.m, projection.clip_from_view()});
    return s;
}

// The claim is tested first, so an emitter of the building the camera is inside passes whatever
// the windows admit.
bool exterior_admitted(const EmitterFade& fade, const SceneFrame& scene) {
    if (fade.wmo && scene.claim && scene.claim->room.instance == *fade.wmo) return true;
    if (scene.gate.open()) return true;
    return scene.gate.admits_sphere(fade.centre, fade.radius);
}

// An emitter without rooms passes with no lookup.
bool room_admits(const World& w, const EmitterFade& fade) {
    if (!fade.rooms) return true;
    return fade.room_admitted(w.get<wmo_portal::WmoPortalInstance>(fade.rooms->instance));
}

void wire_child_emitters(World& w) {
    const auto* models = w.res<engine::Assets<quarnel_assets::m2::M2Model>>();
    if (!models) return;
    // Adding and removing components changes which entities the query matches, so those changes
    // wait here until the walk is over.
    std::vector<std::pair<Entity, std::optional<Entity>>> done;  // emitter, lit_by to insert
    for (auto [e, em] : w.query<Entity, engine::Mut<ParticleEmitter>, engine::With<PendingChildren>>()) {
        if (!em->child_model) {
            done.push_back({e, std::nullopt});
            continue;
        }
        // While the model is not loaded the marker stays on the emitter, which is what brings it
        // back to this query.
        const auto* child = models->get(em->child_model->id());
        if (!child) continue;  // retried next frame
        ParticleEmitter& p = em.edit();
        p.children = child_emitters(p.rng, *child);
        p.child_model.reset();
        // The light link goes only to an emitter that has none yet and has at least one lit child.
        std::optional<Entity> lit;
        if (!w.has<lighting::interior::EmitterLitBy>(e) && p.lit_by)
            for (const auto& c : p.children)
                if (c.def.lit) lit = p.lit_by;
        done.push_back({e, lit});
    }
    for (auto [e, lit] : done) {
        w.remove<PendingChildren>(e);
        if (lit) w.insert(e, lighting::interior::EmitterLitBy{*lit});
    }
}

// The run reads as its list of steps: the frame's gathering, then per emitter the camera choice,
// the show gate, owners and clock, the ride frame, the emitter motion, integration with emission,
// the entity at its anchor and the draws. Emitters to despawn go at the end, after the walk.
void simulate_particles(World& w) {
    namespace st = sim_steps;
    // Cleared before the gathering, so a frame that stops early reports zeros and not the previous
    // run's counts.
    auto& verdict = w.init_resource<ParticleVerdict>();
    verdict = {};
    const std::optional<st::ParticleFrame> frame = st::gather_frame(w);
    if (!frame) return;

    std::vector<Entity> gone;
    for (auto [self, em, fade, layers] :
         w.query<Entity, engine::Mut<ParticleEmitter>, engine::Opt<const EmitterFade>, engine::Opt<const engine::RenderLayers>>()) {
        // Writes through this reference do not mark the emitter as changed; apply_gate raises the
        // mark when it is shown or newly hidden.
        ParticleEmitter& e = em.bypass_change_detection();
        const st::CameraChoice choice = st::choose_camera(frame->view.camera, frame->others, layers);
        const st::Gate gate = choice.iface ? st::interface_gate(*choice.iface, e, fade) : st::world_gate(w, *frame, self, e, fade);
        // A hidden emitter stops before the clock step, so its clock and particles stand still
        // until it is shown again.
        if (!st::apply_gate(w, em, gate, verdict)) continue;

        const st::OwnerClock owner = st::advance_owner_clock(w, frame->dt, e);
        if (!st::follow_joint(w, self, e, frame->server, gone)) continue;
        const st::EmitterWork work = st::emitter_work(e, owner.time);
        if (work.work == st::Work::Despawn) {
            st::despawn_all(self, e, gone);
            continue;
        }
        // An idle emitter has already had its clock advanced, so a later emission window can still
        // open.
        if (work.work == st::Work::Idle) continue;
        ++verdict.live_emitters;
        st::update_alpha_and_anchor(w, e, fade, choice.camera.eye, owner.anchor_matrix);

        // The ride frame comes before the motion, because it converts the previous position that
        // move_emitter subtracts from the new one.
        const st::EmitterPose pose = st::follow_ride_frame(w, frame->rides, frame->rides_off, e);
        const st::EmitterMotion motion = st::move_emitter(e, pose, frame->dt);
        const auto params = st::integrate_particles(e, {frame->dt, owner.time, work.sequence}, pose, motion,
                                                    choice.camera.eye, frame->density, frame->collision);
        verdict.particles += e.particles.size();
        st::stand_at_anchor(w, self, e);
        st::emit_draws(w, *frame, self, e, {choice.camera, &owner, &work, &motion, &params}, verdict);
    }
    for (Entity g : gone) w.despawn(g);
}

void ParticlePlugin::build(engine::App& app) {
    if (!app.is_plugin_added<lane::EffectLanePlugin>()) app.add_plugin(lane::EffectLanePlugin{});
    app.init_resource<ParticleTuning>();
    app.init_resource<lane::EffectQuads>();
    app.init_resource<SceneMemo>();
    app.init_resource<ParticleVerdict>();
    model::despawn_pools_with_emitters(app.world());
    using engine::PostUpdate;
    using engine::system;
    app.add_systems(PostUpdate, system<&wire_child_emitters>()
                                    .in_set(billboard::BillboardPlace)
                                    .after<&lane::begin_effect_frame>()
                                    .after<&billboard::billboard_joint_palette>()
                                    .after<&billboard::finalize_rig_worlds>()
                                    .after<&billboard::face_billboards>());
    // Running after the wiring lets children wired this frame be stepped and drawn in the same
    // frame.
    app.add_systems(PostUpdate, system<&simulate_particles>()
                                    .in_set(billboard::BillboardPlace)
                                    .after<&wire_child_emitters>());
    app.add_systems(PostUpdate, system<&model::update_model_particles>()
                                    .in_set(billboard::BillboardPlace)
                                    .after<&simulate_particles>());
}

}  // namespace quarnel_world::particles
