/*
 * Carries out the stages of the particle simulation, from gathering a frame's shared data to
 * committing an emitter's quads. gather_frame collects the camera, clock, scene gates and
 * resources once, and the per-emitter steps read that record while changing the emitter itself.
 * They depend on their order: the gate decides whether anything runs, the joint supplies the
 * transform, the ride frame converts stored positions, and motion and integration then work in
 * that converted space. SceneMemo carries the last seen scene between frames, which lets hidden
 * emitters be skipped cheaply. Entities to remove are only queued here; the caller despawns them.
 */
#include "quarnel_world/particles/sim_steps.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/anim/player.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_bytes/debug_float.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/particles/emission.hpp"
#include "quarnel_world/particles/integrate.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"

namespace quarnel_world::particles::sim_steps {

namespace {

using engine::Entity;
using engine::World;
namespace ec = wmo_portal::exterior_cull;

constexpr engine::log::Target kSim{"quarnel_world::particles::sim"};
constexpr engine::log::Target kDepthDump{"quarnel_world::particles::depthdump"};

// The world object's name of an entity, else of its first child that has one; lower-cased by the
// dump's matcher.
std::string object_name(const World& w, std::optional<Entity> e) {
    if (!e || !w.alive(*e)) return {};
    if (const auto* o = w.get<wmo_portal::pick::WorldObject>(*e)) return o->path;
    if (const auto* kids = w.get<engine::Children>(*e))
        for (Entity c : *kids)
            if (const auto* o = w.get<wmo_portal::pick::WorldObject>(c)) return o->path;
    return {};
}

// A sphere is dropped once it lies wholly behind one of the first five planes. With radius 2, a
// centre 1.5 behind a plane gives 0.5 and passes, while 2 behind gives 0 and fails. Distance ahead
// of the camera is checked separately in world_gate against the scene's far value.
bool sphere_in_frustum(const ec::Frustum& f, glm::vec3 c, float radius) {
    for (int i = 0; i < 5; ++i) {
        const glm::vec4& p = f.planes[size_t(i)];
        if (glm::dot(glm::vec3(p), c) + p.w + radius <= 0.0f) return false;
    }
    return true;
}

// The NoFog flag wins over the blend. Additive quads fade towards black, since black adds nothing
// to the picture, whereas the scene's fog colour would brighten it.
lane::EffectFog fog_of(const ParticleEmitterDef& def) {
    if (def.flags & flags::NoFog) return lane::EffectFog::Off;
    return def.blend == quarnel_m2::particles::ParticleBlend::Add ? lane::EffectFog::Black : lane::EffectFog::Scene;
}

}  // namespace

// --- the frame's gathering ---

glm::mat3 camera_rotation(const glm::mat4& m) {
    glm::mat3 r(glm::normalize(glm::vec3(m[0])), glm::normalize(glm::vec3(m[1])), glm::normalize(glm::vec3(m[2])));
    // Normalizing has removed the scale but not a mirroring. A negative determinant means a
    // mirrored matrix, and turning the x axis round makes the result a proper rotation again. The
    // three axes must not have zero length.
    if (glm::determinant(glm::mat3(m)) < 0.0f) r[0] = -r[0];
    return r;
}

std::optional<WorldView> world_view(World& w) {
    auto q = w.query<Entity, const engine::GlobalTransform&, const engine::Projection&, engine::With<view::WorldCamera>>();
    // Exactly one world camera is required; with none or several there is no view, and the whole
    // particle run is skipped.
    if (q.count() != 1) return std::nullopt;
    auto [ce, g, proj] = *q.single();
    WorldView v;
    v.global = g;
    // This points into the camera's own component and is not a copy, so it holds only while that
    // entity and component stay in place. simulate_particles despawns after its last use.
    v.projection = &proj;
    const glm::mat3 r = camera_rotation(g.m);
    v.camera = DrawCamera{ce, glm::vec3(g.m[3]), {r[0], r[1]}, true};
    return v;
}

// The step is capped at 0.1 s, so a 0.25 s hitch moves particles by 0.1 s only, while now still
// follows the uncapped elapsed time.
std::optional<FrameClock> frame_clock(const World& w) {
    const auto* clock = w.res<engine::FrameTime>();
    const float dt = std::min(clock ? clock->delta_secs() : 0.0f, 0.1f);
    // A missing clock gives a step of 0 and leaves here, so the dereference below has a clock.
    // Written as a negation, the test also turns away NaN, and move_emitter can divide by dt.
    if (!(dt > 0.0f)) return std::nullopt;
    return FrameClock{dt, clock->elapsed_secs()};
}

// Compares the scene with the memo and then overwrites the memo whatever the outcome, so each run
// is measured against the one before it. On the first run the memo holds no camera, and the scene
// counts as changed.
bool note_scene(World& w, SceneMemo& memo, const glm::mat4& camera, const glm::mat4& clip, const SceneFrame& scene,
                const liquid::WaterInterleave& water) {
    const auto* windows = w.res<wmo_portal::ExteriorWindows>();
    const auto* claim = w.res<wmo_portal::CameraInteriorClaim>();
    const engine::Tick water_tick = water.surfaces_tick();
    // The memo keeps no copy of portal instances or water chunks, so change detection has to
    // report their edits.
    const bool portals_changed = !w.query<Entity, engine::Changed<wmo_portal::WmoPortalInstance>>().is_empty() ||
                                 !w.query<Entity, engine::Changed<liquid::WaterChunkInfo>>().is_empty();
    // The matrices are compared exactly: the smallest camera movement ends the stillness and makes
    // hidden emitters go through the full tests again.
    const bool scene_still = memo.camera == camera && memo.clip == clip && memo.far == scene.far &&
                             memo.windows == (windows ? std::optional(*windows) : std::nullopt) &&
                             memo.claim == (claim ? std::optional(*claim) : std::nullopt) &&
                             memo.water_tick == water_tick && !portals_changed;
    memo.camera = camera;
    memo.clip = clip;
    memo.far = scene.far;
    memo.windows = windows ? std::optional(*windows) : std::nullopt;
    memo.claim = claim ? std::optional(*claim) : std::nullopt;
    memo.water_tick = water_tick;
    return scene_still;
}

DumpArm arm_dumps(SceneMemo& memo, float now) {
    DumpArm arm;
    const auto window = dumps::depth_window();
    arm.depth = dumps::frame(window, now, memo.depth_frames);
    arm.emit_filter = dumps::emit_filter();
    // The dump clock lives only for this call. It starts from the time kept in the memo, and that
    // time is written back after the check so the interval spans frames.
    dumps::EmitDumpClock dump_clock{memo.emit_dump_last};
    arm.emit_due = dump_clock.due(arm.emit_filter, now);
    memo.emit_dump_last = dump_clock.last;
    if (window) arm.bones = dumps::depth_bones();
    return arm;
}

std::vector<OtherCamera> other_cameras(World& w) {
    std::vector<OtherCamera> others;
    for (auto [ce, g, cam, layers] : w.query<Entity, const engine::GlobalTransform&, const engine::Camera&,
                                              engine::Opt<const engine::RenderLayers>, engine::With<engine::Camera3d>,
                                              engine::Without<view::WorldCamera>, engine::Without<ParticleEmitter>,
                                              engine::Without<ChildDraw>>()) {
        const glm::mat3 r = camera_rotation(g.m);
        // Inactive cameras are listed too, with their active and throttled state, because
        // interface_gate makes that decision per emitter. A camera without layers gets the default
        // set.
        others.push_back({ce, layers ? *layers : engine::RenderLayers{}, glm::vec3(g.m[3]), {r[0], r[1]}, cam.active,
                          w.has<ViewThrottled>(ce)});
    }
    return others;
}

// Returns nothing when there is no single world camera, no positive time step or no effect lane.
// The scene fields are filled in order: note_scene needs the clip matrix and the gates computed
// before it.
std::optional<ParticleFrame> gather_frame(World& w) {
    std::optional<ParticleFrame> out;
    auto view = world_view(w);
    if (!view) return out;
    const auto clock = frame_clock(w);
    if (!clock) return out;
    ParticleFrame& f = out.emplace(w);
    f.view = *view;
    f.dt = clock->dt;
    f.now = clock->now;

    const engine::GlobalTransform& cam_global = f.view.global;
    // The camera looks along its negative z axis, so the third column is negated.
    f.forward = -glm::normalize(glm::vec3(cam_global.m[2]));
    f.clip = ec::clip_from_world(cam_global, *f.view.projection);
    f.frustum = ec::frustum_of(f.clip);
    f.scene = scene_gates(w, cam_global, *f.view.projection);

    auto& memo = w.init_resource<SceneMemo>();
    f.scene_still = note_scene(w, memo, cam_global.m, f.clip, f.scene, f.water);
    f.dumps = arm_dumps(memo, f.now);

    f.density = w.res<ParticleTuning>() ? w.res<ParticleTuning>()->density : 1.0f;
    f.images = w.res<engine::Assets<engine::Image>>();
    f.server = w.res<engine::AssetServer>();
    f.collision = w.res<collision::CollisionWorld>();
    f.lane = w.res_mut<lane::EffectQuads>();
    if (!f.lane) {
        out.reset();
        return out;
    }
    f.rides_off = ride_frame::disabled();

    f.others = other_cameras(w);
    // Collected once into a set, so world_gate can ask by entity whether a fade changed this
    // frame.
    for (auto [fe] : w.query<Entity, engine::Changed<EmitterFade>>()) f.changed_fades.insert(fe);
    return out;
}

// --- per emitter ---

CameraChoice choose_camera(const DrawCamera& world, const std::vector<OtherCamera>& others,
                           const engine::RenderLayers* layers) {
    CameraChoice choice{world, nullptr};
    // Bit 0 decides for the world camera. An emitter with mask 0b11 stays there, while 0b10 takes
    // the first other camera that shares a layer. If none does, the world camera remains the
    // choice.
    if (layers && !(layers->mask & 1u)) {
        for (const OtherCamera& o : others)
            if (o.layers.intersects(*layers)) {
                // Points into the frame's camera list, which therefore must not grow or shrink
                // while the choice is in use.
                choice.iface = &o;
                break;
            }
    }
    if (choice.iface) choice.camera = DrawCamera{choice.iface->entity, choice.iface->eye, choice.iface->basis, false};
    return choice;
}

// An emitter drawn for an interface camera takes only the fade's distance test, against that
// camera's eye: the world camera's frustum, rooms and far clip say nothing about what an interface
// view shows, and would hide a preview's effects whenever the world camera looks away.
Gate interface_gate(const OtherCamera& camera, const ParticleEmitter& e, const EmitterFade* fade) {
    // An orphaned emitter gets past both the suspension and the camera state, so that its
    // remaining particles can run out. A throttled camera counts as in use even when it is not
    // active.
    if (((!camera.active && !camera.throttled) || e.suspended) && !e.orphaned) return Gate::Hide;
    // A fade radius above 7 exempts the emitter from the distance test, as it does for the world
    // camera.
    if (fade && !(fade->distance_alpha(camera.eye) > 0.0f || fade->radius > 7.0f)) return Gate::Hide;
    return Gate::Show;
}

Gate world_gate(const World& w, const ParticleFrame& frame, Entity self, const ParticleEmitter& e,
                const EmitterFade* fade) {
    const glm::vec3 eye = frame.view.camera.eye;
    const glm::vec3 forward = frame.forward;
    const SceneFrame& scene = frame.scene;
    if (e.suspended && !e.orphaned) return Gate::Hide;
    if (fade) {
        const bool fade_changed = frame.changed_fades.contains(self);
        // The shortcut needs all three: a still scene, an emitter already hidden and an unchanged
        // fade. A shown emitter is tested each frame, since it may have to be hidden.
        if (frame.scene_still && e.hidden && !fade_changed) return Gate::StillHidden;
        // The far test uses the near edge of the sphere: with far at 350, a centre 360 ahead and a
        // radius of 15 give 345, which still passes.
        const bool shown = sphere_in_frustum(frame.frustum, fade->centre, fade->radius) && exterior_admitted(*fade, scene) &&
                           room_admits(w, *fade) && (fade->radius > 7.0f || fade->distance_alpha(eye, false) > 0.0f) &&
                           glm::dot(fade->centre - eye, forward) - fade->radius <= scene.far;
        if (!shown) return Gate::HideCounted;
    } else if (!e.orphaned) {
        // Without a fade there is no radius, so only the joint's visibility and the anchor's
        // distance ahead count. The joint's current position replaces the anchor stored by an
        // earlier frame.
        std::optional<glm::vec3> anchor = e.anchor_position;
        if (e.joint && w.alive(*e.joint)) {
            const auto* g = w.get<engine::GlobalTransform>(*e.joint);
            const auto* vis = w.get<engine::InheritedVisibility>(*e.joint);
            if (vis && !vis->get()) return Gate::HideCounted;
            if (g) anchor = glm::vec3(g->m[3]);
        } else if (e.joint) {
            anchor.reset();  // a lost joint skips the tests; the owners step handles it
        }
        if (anchor && glm::dot(*anchor - eye, forward) > scene.far) return Gate::HideCounted;
    }
    return Gate::Show;
}

// Does its work once per hiding, guarded by the hidden flag. Visibility is fetched for writing
// only where it differs, so child draws that are hidden already are not marked as changed.
void hide(World& w, ParticleEmitter& e) {
    if (e.hidden) return;
    e.hidden = true;
    for (const auto& slot : e.child_draws)
        for (Entity d : slot)
            if (auto* v = w.get<engine::Visibility>(d); v && *v != engine::Visibility::Hidden)
                *w.get_mut<engine::Visibility>(d) = engine::Visibility::Hidden;
}

// Returns whether the emitter goes on to the simulation steps. A shown emitter is marked changed
// on each run, a hidden one only on the run that hides it.
bool apply_gate(World& w, engine::Mut<ParticleEmitter>& em, Gate gate, ParticleVerdict& verdict) {
    ParticleEmitter& e = em.bypass_change_detection();
    switch (gate) {
        case Gate::Show:
            em.edit();
            e.hidden = false;
            return true;
        case Gate::Hide:
        case Gate::HideCounted:
            if (!e.hidden) em.edit(), hide(w, e);
            if (gate == Gate::HideCounted) ++verdict.hidden;
            return false;
        // Counted as hidden like the tested ones, but the emitter itself is not written.
        case Gate::StillHidden: ++verdict.hidden; return false;
    }
    return false;
}

OwnerClock advance_owner_clock(const World& w, float dt, ParticleEmitter& e) {
    OwnerClock out;
    // Another emitter or a child draw does not qualify as an anchor, even when it is alive.
    const auto exists = [&](Entity x) { return w.alive(x) && !w.has<ParticleEmitter>(x) && !w.has<ChildDraw>(x); };
    if (e.anchor_entity && exists(*e.anchor_entity))
        if (const auto* g = w.get<engine::GlobalTransform>(*e.anchor_entity)) out.anchor_matrix = g->m;
    // The emitter's own clock runs on even when an owner supplies the time, because the timing,
    // parameter and child sampling take it as a separate input.
    e.clock += dt;
    out.time = e.clock;
    if (e.owner) {
        // With an owner, time comes from the animation it is playing. If the owner is gone or
        // nothing plays, time is 0 and the sequence keeps its last value.
        out.time = 0;
        const auto* player = w.alive(*e.owner) ? w.get<engine::AnimationPlayer>(*e.owner) : nullptr;
        const auto* anims = w.alive(*e.owner) ? w.get<quarnel_assets::model::anims::ModelAnimations>(*e.owner) : nullptr;
        if (player && anims)
            if (auto playing = doodad_anim::playing_seq(*player, *anims)) {
                e.sequence = playing->first;
                out.time = playing->second;
            }
    }
    return out;
}

// Returns false only when the emitter has been queued for despawning. An emitter without a joint
// keeps the transform it has.
bool follow_joint(const World& w, Entity self, ParticleEmitter& e, const engine::AssetServer* server,
                  std::vector<Entity>& gone) {
    if (!e.joint) return true;
    if (w.alive(*e.joint)) {
        if (const auto* g = w.get<engine::GlobalTransform>(*e.joint)) e.transform = g->compute_transform();
        return true;
    }
    // Forgetting the dead joint makes the loss happen once: later frames leave at the first test,
    // and the orphan message is not repeated.
    e.joint.reset();
    if (!e.keep_when_orphaned && !e.draining) {
        despawn_all(self, e, gone);
        return false;
    }
    // Draining emitters become orphans as well, keeping their last transform until their particles
    // are gone.
    e.orphaned = true;
    if (!e.particles.empty()) {
        std::string path = "<no path>";
        if (server)
            if (auto p = server->path_of(e.texture.id().untyped())) path = *p;
        engine::log::debug(kSim, "fx orphan: emitter {} ({}) lost its owner with {} live particles frozen at [{}, {}, {}]",
                           wmo_portal::entity_text(self), path, e.particles.size(),
                           quarnel_bytes::display_float(e.anchor_position.x),
                           quarnel_bytes::display_float(e.anchor_position.y),
                           quarnel_bytes::display_float(e.anchor_position.z));
    }
    return true;
}

EmitterWork emitter_work(const ParticleEmitter& e, float time) {
    EmitterWork out;
    out.sequence = e.sequence ? std::optional<size_t>(size_t(*e.sequence)) : std::nullopt;
    bool child_live = false;
    // Live child particles keep the parent running, since children are stepped and drawn only
    // through it.
    for (const auto& c : e.children) child_live = child_live || !c.particles.empty();
    out.emitting = e.def.timing.emitting(out.sequence, time, e.clock);
    // With nothing alive, an orphaned or draining emitter is finished, even if its timeline would
    // still emit. Any other emitter merely idles until its timeline emits again.
    if ((e.orphaned || e.draining) && e.particles.empty() && !child_live) out.work = Work::Despawn;
    else if (!e.orphaned && e.particles.empty() && !child_live && !out.emitting) out.work = Work::Idle;
    return out;
}

// The child draws are entities of their own, so they are queued together with the emitter that
// lists them.
void despawn_all(Entity self, const ParticleEmitter& e, std::vector<Entity>& gone) {
    for (const auto& slot : e.child_draws)
        for (Entity d : slot) gone.push_back(d);
    gone.push_back(self);
}

void update_alpha_and_anchor(const World& w, ParticleEmitter& e, const EmitterFade* fade, glm::vec3 eye,
                             const std::optional<glm::mat4>& anchor_matrix) {
    // Model alpha and distance fade multiply: 0.5 and 0.4 give 0.2. Either one missing counts as
    // 1.
    e.alpha = (e.model_entity ? model_mat::model_alphas_get(w, *e.model_entity) : 1.0f) *
              (fade ? std::clamp(fade->distance_alpha(eye), 0.0f, 1.0f) : 1.0f);
    // With a joint but no anchor matrix, the anchor position keeps its earlier value.
    if (anchor_matrix) e.anchor_position = glm::vec3((*anchor_matrix)[3]);
    else if (!e.joint) e.anchor_position = e.transform.translation;
}

// Keeps world-space particles in the coordinates of the ride they are on, so they travel with it.
// The anchor entity picks the ride; the joint is asked only when there is no living anchor. The
// returned pose is in the same stored coordinates.
EmitterPose follow_ride_frame(const World& w, const ride_frame::RideFrames& rides, bool rides_off, ParticleEmitter& e) {
    std::optional<Entity> ride_source;
    if (!rides_off) {
        if (e.anchor_entity && w.alive(*e.anchor_entity)) ride_source = rides.source(*e.anchor_entity);
        else if (e.joint && w.alive(*e.joint)) ride_source = rides.source(*e.joint);
    }
    ride_frame::StoredFrame next;
    // Local-space emitters leave the next frame empty, as their particles already follow the
    // emitter's transform.
    if (ride_source && e.world_space())
        if (const auto* g = w.get<engine::GlobalTransform>(*ride_source)) next = {ride_source, ride_frame::ride_matrix(*g)};
    // A result here means the frame has changed, and its matrix takes old stored coordinates to
    // new ones. Positions get the full matrix and velocities only its 3x3 part, since a direction
    // must not pick up the translation.
    if (auto moved = e.ride_frame.retarget(next)) {
        const glm::mat3 rot(*moved);
        const auto move = [&](std::vector<Particle>& ps) {
            for (Particle& p : ps) {
                p.position = glm::vec3(*moved * glm::vec4(p.position, 1.0f));
                p.velocity = rot * p.velocity;
            }
        };
        move(e.particles);
        for (auto& c : e.children) move(c.particles);
        // Without this the next motion step would read the change of coordinates as a jump of the
        // emitter.
        if (e.previous_position) e.previous_position = glm::vec3(*moved * glm::vec4(*e.previous_position, 1.0f));
        e.carried_velocity = rot * e.carried_velocity;
    }
    EmitterPose pose{e.transform.rotation, e.transform.translation, e.transform.scale};
    if (e.ride_frame.source) {
        pose.translation = e.ride_frame.to_stored(pose.translation);
        pose.rotation = glm::inverse(e.ride_frame.rotation()) * pose.rotation;
    }
    return pose;
}

EmitterMotion move_emitter(ParticleEmitter& e, const EmitterPose& pose, float dt) {
    const glm::quat& R = pose.rotation;
    const glm::vec3& S = pose.scale;
    EmitterMotion out;
    out.point = R * conv(vec3(e.def.position), S) + pose.translation;
    // On the first run there is no previous point, so the emitter counts as standing still.
    const glm::vec3 delta = e.previous_position ? out.point - *e.previous_position : glm::vec3(0.0f);
    e.previous_position = out.point;
    if (e.def.flags & flags::Follow) {
        const float x0 = e.def.follow_speed1, y0 = e.def.follow_scale1, x1 = e.def.follow_speed2, y1 = e.def.follow_scale2;
        // Equal speeds would divide by zero below, so such a definition gives no carry.
        if (std::fabs(x1 - x0) >= 1e-6f) {
            // The emitter's speed is mapped linearly to a share of its movement. With speed 2
            // mapped to 0 and 6 to 1, moving 0.4 in 0.1 s is speed 4, so f is 0.5 and particles
            // are carried 0.2 along.
            const float f = std::clamp(y0 + (glm::length(delta) / dt - x0) * (y1 - y0) / (x1 - x0), 0.0f, 1.0f);
            if (f > 0.0f && delta != glm::vec3(0.0f))
                out.carry = e.world_space() ? f * delta : unconv(glm::inverse(R) * (f * delta), S);
        }
    }
    if (e.def.flags & flags::InheritMotion) {
        // The inherited velocity is refreshed only when this clock passes about 1/30 s: with steps
        // of 0.02 s that is every second frame. An emitter with no live particles gets zero.
        e.motion_sample_clock += dt;
        if (e.motion_sample_clock > 0.033333335f) {
            e.carried_velocity = e.particles.empty() ? glm::vec3(0.0f)
                                                     : e.def.burst_multiplier * delta * (1.0f / 30.0f) /
                                                           e.motion_sample_clock;
            e.motion_sample_clock = 0;
        }
    }
    // The sink has to be in the particles' own space, hence the moved point for world space and
    // the plain definition position otherwise.
    if (e.def.shape == quarnel_m2::particles::EmitterShape::Sphere && (e.def.flags & flags::SinkAtCentre))
        out.sink = e.world_space() ? out.point : vec3(e.def.position);
    return out;
}

EmitSample integrate_particles(ParticleEmitter& e, const EmitterStep& step, const EmitterPose& pose,
                               const EmitterMotion& motion, glm::vec3 eye, float density,
                               const collision::CollisionWorld* collision) {
    const float dt = step.dt;
    const auto params = e.def.params.sample(step.sequence, step.time, e.clock);
    // Existing particles are stepped before emission, so the ones born below do not go through
    // this pass in their first frame.
    integrate_all(e.particles, ParticleStep{motion.sink, dt, params.gravity, e.def.drag, motion.carry, e.world_space()});
    EmitFrame frame;
    frame.dt = dt;
    frame.factor = emission_factor(glm::distance(e.transform.translation, eye), density);
    frame.time = step.time;
    frame.sequence = step.sequence;
    frame.rotation = pose.rotation;
    frame.translation = pose.translation;
    frame.scale = pose.scale;
    if (collision)
        frame.ground = [collision](glm::vec3 origin, float reach) -> std::optional<float> {
            const auto hit = collision->ray_cast(origin, origin - glm::vec3(0, reach, 0));
            if (!hit) return std::nullopt;
            // The hit is a fraction of the ray, so it is scaled to a distance: 0.25 of a reach of
            // 8 means ground 2 below the origin.
            return *hit * reach;
        };
    emit(e, frame);
    emit_children(e, frame);
    for (auto& c : e.children) {
        // Children have no sequence of their own, so the parent's clock serves as both times.
        const auto cp = c.def.params.sample(std::nullopt, e.clock, e.clock);
        integrate_all(c.particles, ParticleStep{std::nullopt, dt, cp.gravity, c.def.drag, glm::vec3(0.0f), e.world_space()});
        // Cleared only after the step, so integrate_all still sees which child particles were born
        // in this frame.
        for (Particle& p : c.particles) p.fresh = false;
    }
    return params;
}

// Writes only when the place differs, which keeps a resting emitter from being marked as moved.
void stand_at_anchor(World& w, Entity self, const ParticleEmitter& e) {
    const glm::vec3 at = e.world_space() ? e.anchor_position : e.transform.translation;
    if (auto* t = w.get<engine::Transform>(self); t && t->translation != at) {
        w.get_mut<engine::Transform>(self)->translation = at;
        // The global transform is set at once from the local one, so later readers in this frame
        // get the new place.
        if (auto* g = w.get_mut<engine::GlobalTransform>(self)) *g = engine::GlobalTransform::from(*w.get<engine::Transform>(self));
    }
}

float water_sort_offset(const liquid::WaterInterleave& water, const ParticleEmitter& e,
                        const std::optional<glm::mat4>& anchor_matrix) {
    bool far_side = false;
    if (anchor_matrix) {
        const glm::vec3 c = glm::vec3(*anchor_matrix * glm::vec4(e.cloud_anchor.centre, 1.0f));
        const auto h = liquid::water_height(water, e.anchor_entity, c);
        // No water found counts as above. Otherwise the cloud's scaled radius gives leeway: radius
        // 2 at scale 1.5 allows down to -3, so -2.5 is still above. The cloud is on the far side
        // when it is above and the eye is under, or the reverse.
        const bool above = !h || *h >= -(e.cloud_anchor.radius * glm::length(glm::vec3((*anchor_matrix)[0])));
        far_side = above == water.eye_under();
    } else {
        far_side = liquid::far_side_of_water(water, e.anchor_entity, e.transform.translation);
    }
    if (!far_side) return 0;
    if (quarnel_assets::trace::enabled_for("fx"))
        quarnel_assets::trace::line("fx", fmt::format("far-side cloud at=[{:.1f},{:.1f},{:.1f}] n={}", e.transform.translation.x,
                                                      e.transform.translation.y, e.transform.translation.z,
                                                      e.particles.size()));
    // Much larger than the order term of 1 to 32 added in emit_draws, so that term cannot cancel
    // it.
    return -40000.0f;
}

void emit_draws(World& w, const ParticleFrame& frame, Entity self, const ParticleEmitter& e, const EmitterDraw& d,
                ParticleVerdict& verdict) {
    const DrawCamera& cam = d.camera;
    const std::optional<glm::mat4>& anchor_matrix = d.owner->anchor_matrix;
    lane::EffectQuads* lane_quads = frame.lane;
    const auto* images = frame.images;
    const auto has_texture = [&](const ImageHandle& h) { return images && images->get(h.id()) != nullptr; };

    // Geometry-model emitters draw their own particles as models; they still reach the emitter
    // dump, and their child emitters are drawn as quads like any other's.
    const bool quads_drawn = !e.geometry_model;
    const float water_offset = cam.world ? water_sort_offset(frame.water, e, anchor_matrix) : 0.0f;
    // Gives whole steps from 1 to 32: a scale factor of 2.7 becomes 3, a negative one 1, and 40 is
    // held at 32.
    const float order = std::min(std::floor(std::max(e.scale_factor, 0.0f)) + 1.0f, 32.0f);
    const quads::Placement placement{e.ride_frame.source ? std::optional(e.ride_frame.matrix) : std::nullopt, e.alpha,
                                     e.tile_factor, e.world_space()};
    const auto* lit_by = w.get<lighting::interior::EmitterLitBy>(self);
    const auto* light = lit_by ? w.get<lighting::interior::ParticleLight>(lit_by->root) : nullptr;
    const auto* override_light = w.get<lane::EffectLightOverride>(self);
    // Appends one particle list to the shared vertex list and commits everything from start
    // onwards as one draw, so nothing else may append in between.
    const auto draw = [&](const ParticleEmitterDef& def, const std::vector<Particle>& ps, const ImageHandle& tex) {
        const uint32_t start = lane_quads->vertex_count();
        quads::expand_quads(def, ps, placement, e.transform, cam.basis, lane_quads->vertices);
        // 0 is unlit, 1 is lit, and 2 is lit with the room light's colour already multiplied into
        // the vertices. Alpha is left as it was.
        uint8_t lighting = def.lit ? 1 : 0;
        if (light && def.lit) {
            const glm::vec3 k = glm::clamp(light->colour, 0.0f, 1.0f);
            for (size_t i = start; i < lane_quads->vertices.size(); ++i) {
                auto& c = lane_quads->vertices[i].color;
                c = glm::vec4(glm::vec3(c) * k, c.a);
            }
            lighting = 2;
        }
        lane::EffectDrawSpec spec;
        if (e.clip) spec.clip = std::array<float, 4>{e.clip->x0, e.clip->y0, e.clip->x1, e.clip->y1};
        spec.view = cam.entity;
        spec.owner = self;
        if (override_light) spec.light = override_light->buffer;
        spec.texture = tex.id();
        spec.anchor = e.world_space() ? e.anchor_position : e.transform.translation;
        spec.sort_bias = water_offset + order;
        spec.lighting = lighting;
        spec.blend = blend_of(def.blend);
        spec.fog = fog_of(def);
        // Read before the commit, so that only lists which produced vertices count as drawn.
        const bool drew = lane_quads->vertex_count() > start;
        lane_quads->commit_quads(start, std::move(spec));
        if (drew) ++verdict.drawn;
    };
    const glm::vec3 point = d.motion->point;
    const bool resident = has_texture(e.texture);
    const uint32_t own_start = lane_quads->vertex_count();
    if (quads_drawn && !e.particles.empty() && resident) draw(e.def, e.particles, e.texture);
    // The dump also covers an emitter whose texture is not loaded; no quads exist then, and it
    // receives a null vertex pointer.
    if (quads_drawn && frame.dumps.depth.armed && cam.world && !e.particles.empty() &&
        dumps::bone_selected(frame.dumps.bones, e.def.bone)) {
        const glm::vec3 birth = e.ride_frame.source ? e.ride_frame.to_world(point) : point;
        const uint32_t own_end = lane_quads->vertex_count();
        // The vertex pointer is valid only until the lane's list grows, so the lines are produced
        // before the child emitters are drawn.
        dumps::DepthEmitter de{frame.dumps.depth.frame, &e.def, &e.particles, placement, e.transform, birth, cam.basis, resident,
                               own_end > own_start ? lane_quads->vertices.data() + own_start : nullptr,
                               size_t(own_end - own_start)};
        dumps::DepthCamera dc{std::nullopt, frame.view.global.m, frame.view.projection->clip_from_view()};
        if (const auto* c = w.get<engine::Camera>(cam.entity)) {
            std::optional<glm::uvec2> window_size;
            for (auto [win] : w.query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>>()) {
                window_size = win.physical;
                break;
            }
            dc.viewport = view::camera_viewport_size(*c, images, window_size);
        }
        for (const auto& line : dumps::depth_lines(de, dc)) engine::log::info(kDepthDump, "{}", line);
    }
    if (frame.dumps.emit_due && frame.dumps.emit_filter) {
        const float time = d.owner->time;
        const auto& seq = d.work->sequence;
        dumps::EmitSnapshot snap{e.sequence, &e.def, d.params, e.particles.size(), time,
                                 e.def.timing.rate(seq, time, e.clock), point, d.work->emitting && !e.orphaned};
        const std::optional<Entity> named = e.owner ? e.owner : e.anchor_entity;
        if (auto line = dumps::emit_line(*frame.dumps.emit_filter, object_name(w, named), snap)) fmt::print("{}\n", *line);
    }
    // Children share the parent's placement and transform but use their own definition and
    // texture. One without a loaded texture is skipped.
    for (const auto& c : e.children)
        if (!c.particles.empty() && c.texture && has_texture(*c.texture)) draw(c.def, c.particles, *c.texture);
}

}  // namespace quarnel_world::particles::sim_steps

namespace quarnel_world::particles {

// Blends without a case of their own are drawn opaque.
lane::EffectBlend blend_of(quarnel_m2::particles::ParticleBlend b) {
    using PB = quarnel_m2::particles::ParticleBlend;
    switch (b) {
        case PB::Add: return lane::EffectBlend::Add;
        case PB::Alpha: return lane::EffectBlend::Alpha;
        case PB::AlphaKey: return lane::EffectBlend::AlphaKey;
        default: return lane::EffectBlend::Opaque;
    }
}

}  // namespace quarnel_world::particles
