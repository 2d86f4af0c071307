#include "quarnel_world/particles/sim.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/anim/player.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/lane/render.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/liquid/spatial.hpp"
#include "quarnel_world/liquid/water_view.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/particles/dumps.hpp"
#include "quarnel_world/particles/emission.hpp"
#include "quarnel_world/particles/integrate.hpp"
#include "quarnel_world/particles/model.hpp"
#include "quarnel_world/particles/quads.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"

namespace quarnel_world::particles {

namespace {

using engine::Entity;
using engine::World;
namespace ec = wmo_portal::exterior_cull;

constexpr engine::log::Target kSim{"quarnel_world::particles::sim"};
// The parsed definition carries no inherit factor of its own: the emitter motion is inherited whole.
constexpr float kInheritScale = 1.0f;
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

// Rotation of a matrix with its columns normalised and the determinant's sign on the first.
glm::mat3 camera_rotation(const glm::mat4& m) {
    glm::mat3 r(glm::normalize(glm::vec3(m[0])), glm::normalize(glm::vec3(m[1])), glm::normalize(glm::vec3(m[2])));
    if (glm::determinant(glm::mat3(m)) < 0.0f) r[0] = -r[0];
    return r;
}

bool sphere_in_frustum(const ec::Frustum& f, glm::vec3 c, float radius) {
    for (int i = 0; i < 5; ++i) {
        const glm::vec4& p = f.planes[size_t(i)];
        if (glm::dot(glm::vec3(p), c) + p.w + radius <= 0.0f) return false;
    }
    return true;
}

void hide(World& w, Entity self, ParticleEmitter& e) {
    if (e.hidden) return;
    e.hidden = true;
    for (const auto& slot : e.child_draws)
        for (Entity d : slot)
            if (auto* v = w.get<engine::Visibility>(d); v && *v != engine::Visibility::Hidden)
                *w.get_mut<engine::Visibility>(d) = engine::Visibility::Hidden;
    (void)self;
}

lane::EffectBlend blend_of(quarnel_m2::particles::ParticleBlend b) {
    using PB = quarnel_m2::particles::ParticleBlend;
    switch (b) {
        case PB::Add: return lane::EffectBlend::Add;
        case PB::Alpha: return lane::EffectBlend::Alpha;
        case PB::AlphaKey: return lane::EffectBlend::AlphaKey;
        default: return lane::EffectBlend::Opaque;
    }
}

lane::EffectFog fog_of(const ParticleEmitterDef& def) {
    if (def.flags & flags::NoFog) return lane::EffectFog::Off;
    return def.blend == quarnel_m2::particles::ParticleBlend::Add ? lane::EffectFog::Black : lane::EffectFog::Scene;
}

struct Camera {
    Entity entity;
    glm::vec3 eye{0.0f};
    quads::Basis basis;
    bool world = true;
};

// The despawn of an emitter together with its child draws.
void despawn_all(World& w, Entity self, const ParticleEmitter& e, std::vector<Entity>& gone) {
    for (const auto& slot : e.child_draws)
        for (Entity d : slot) gone.push_back(d);
    gone.push_back(self);
    (void)w;
}

}  // namespace

SceneFrame scene_gates(const World& w, const engine::GlobalTransform& camera, const engine::Projection& projection) {
    SceneFrame s;
    if (const auto* d = w.res<view::ViewDistance>()) s.far = d->far_clip;
    if (const auto* c = w.res<wmo_portal::CameraInteriorClaim>()) s.claim = c->claim;
    if (const auto* windows = w.res<wmo_portal::ExteriorWindows>())
        s.gate = ec::ExteriorGate::build(*windows, ec::CameraView{camera.m, projection.clip_from_view()});
    return s;
}

bool exterior_admitted(const EmitterFade& fade, const SceneFrame& scene) {
    if (fade.wmo && scene.claim && scene.claim->room.instance == *fade.wmo) return true;
    if (scene.gate.open()) return true;
    return scene.gate.admits_sphere(fade.centre, fade.radius);
}

bool room_admits(const World& w, const EmitterFade& fade) {
    if (!fade.rooms) return true;
    return fade.room_admitted(w.get<wmo_portal::WmoPortalInstance>(fade.rooms->instance));
}

void wire_child_emitters(World& w) {
    const auto* models = w.res<engine::Assets<quarnel_assets::m2::M2Model>>();
    if (!models) return;
    std::vector<std::pair<Entity, std::optional<Entity>>> done;  // emitter, lit_by to insert
    for (auto [e, em] : w.query<Entity, engine::Mut<ParticleEmitter>, engine::With<PendingChildren>>()) {
        if (!em->child_model) {
            done.push_back({e, std::nullopt});
            continue;
        }
        const auto* child = models->get(em->child_model->id());
        if (!child) continue;  // retried next frame
        ParticleEmitter& p = em.edit();
        p.children = child_emitters(p.rng, *child);
        p.child_model.reset();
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

void simulate_particles(World& w) {
    auto& verdict = w.init_resource<ParticleVerdict>();
    verdict = {};
    std::optional<Camera> world_cam;
    engine::GlobalTransform cam_global;
    const engine::Projection* cam_proj = nullptr;
    {
        auto q = w.query<Entity, const engine::GlobalTransform&, const engine::Projection&, engine::With<view::WorldCamera>>();
        if (q.count() != 1) return;
        auto [ce, g, proj] = *q.single();
        cam_global = g;
        cam_proj = &proj;
        const glm::mat3 r = camera_rotation(g.m);
        world_cam = Camera{ce, glm::vec3(g.m[3]), {r[0], r[1]}, true};
    }
    const auto* clock = w.res<engine::FrameTime>();
    const float dt = std::min(clock ? clock->delta_secs() : 0.0f, 0.1f);
    if (!(dt > 0.0f)) return;
    const float now = clock->elapsed_secs();

    const glm::vec3 eye = world_cam->eye;
    const glm::vec3 forward = -glm::normalize(glm::vec3(cam_global.m[2]));
    const glm::mat4 clip = ec::clip_from_world(cam_global, *cam_proj);
    const ec::Frustum frustum = ec::frustum_of(clip);
    const SceneFrame scene = scene_gates(w, cam_global, *cam_proj);

    // Still scene: nothing that decides a fade emitter's gates moved since the last run.
    auto& memo = w.init_resource<SceneMemo>();
    const auto* windows = w.res<wmo_portal::ExteriorWindows>();
    const auto* claim = w.res<wmo_portal::CameraInteriorClaim>();
    const liquid::WaterInterleave water(w);
    const engine::Tick water_tick = water.surfaces_tick();
    const bool portals_changed = !w.query<Entity, engine::Changed<wmo_portal::WmoPortalInstance>>().is_empty() ||
                                 !w.query<Entity, engine::Changed<liquid::WaterChunkInfo>>().is_empty();
    const bool scene_still = memo.camera == cam_global.m && memo.clip == clip && memo.far == scene.far &&
                             memo.windows == (windows ? std::optional(*windows) : std::nullopt) &&
                             memo.claim == (claim ? std::optional(*claim) : std::nullopt) &&
                             memo.water_tick == water_tick && !portals_changed;
    memo.camera = cam_global.m;
    memo.clip = clip;
    memo.far = scene.far;
    memo.windows = windows ? std::optional(*windows) : std::nullopt;
    memo.claim = claim ? std::optional(*claim) : std::nullopt;
    memo.water_tick = water_tick;

    // Diagnostics of this frame.
    const auto window = dumps::depth_window();
    const dumps::FrameArm depth = dumps::frame(window, now, memo.depth_frames);
    const auto emit_filter = dumps::emit_filter();
    dumps::EmitDumpClock dump_clock{memo.emit_dump_last};
    const bool emit_due = dump_clock.due(emit_filter, now);
    memo.emit_dump_last = dump_clock.last;
    const auto bones = window ? dumps::depth_bones() : std::vector<uint32_t>{};

    const float density = w.res<ParticleTuning>() ? w.res<ParticleTuning>()->density : 1.0f;
    const auto* images = w.res<engine::Assets<engine::Image>>();
    const auto* server = w.res<engine::AssetServer>();
    const auto* collision = w.res<collision::CollisionWorld>();
    auto* lane_quads = w.res_mut<lane::EffectQuads>();
    if (!lane_quads) return;
    const ride_frame::RideFrames rides{&w};
    const bool rides_off = ride_frame::disabled();

    // The other 3-D cameras, for emitters on other render layers.
    struct Other {
        Entity e;
        engine::RenderLayers layers;
        glm::vec3 eye;
        quads::Basis basis;
        bool active, throttled;
    };
    std::vector<Other> others;
    for (auto [ce, g, cam, layers] : w.query<Entity, const engine::GlobalTransform&, const engine::Camera&,
                                              engine::Opt<const engine::RenderLayers>, engine::With<engine::Camera3d>,
                                              engine::Without<view::WorldCamera>, engine::Without<ParticleEmitter>,
                                              engine::Without<ChildDraw>>()) {
        const glm::mat3 r = camera_rotation(g.m);
        others.push_back({ce, layers ? *layers : engine::RenderLayers{}, glm::vec3(g.m[3]), {r[0], r[1]}, cam.active,
                          w.has<ViewThrottled>(ce)});
    }

    const auto has_texture = [&](const ImageHandle& h) { return images && images->get(h.id()) != nullptr; };
    const auto exists = [&](Entity e) {
        return w.alive(e) && !w.has<ParticleEmitter>(e) && !w.has<ChildDraw>(e);
    };
    std::vector<Entity> gone;
    // The fade records changed since the last run, gathered once so a hidden emitter costs one lookup.
    std::unordered_set<Entity> changed_fades;
    for (auto [fe] : w.query<Entity, engine::Changed<EmitterFade>>()) changed_fades.insert(fe);

    for (auto [self, em, fade, layers] :
         w.query<Entity, engine::Mut<ParticleEmitter>, engine::Opt<const EmitterFade>, engine::Opt<const engine::RenderLayers>>()) {
        ParticleEmitter& e = em.bypass_change_detection();
        // Camera choice.
        Camera cam = *world_cam;
        std::optional<Other> iface;
        if (layers && !(layers->mask & 1u)) {
            for (const Other& o : others)
                if (o.layers.intersects(*layers)) {
                    iface = o;
                    break;
                }
        }
        if (iface) {
            cam = Camera{iface->e, iface->eye, iface->basis, false};
            if (((!iface->active && !iface->throttled) || e.suspended) && !e.orphaned) {
                if (!e.hidden) em.edit(), hide(w, self, e);
                continue;
            }
            if (fade && !(fade->distance_alpha(cam.eye) > 0.0f || fade->radius > 7.0f)) {
                if (!e.hidden) em.edit(), hide(w, self, e);
                continue;
            }
        } else {
            if (e.suspended && !e.orphaned) {
                if (!e.hidden) em.edit(), hide(w, self, e);
                continue;
            }
            if (fade) {
                const bool fade_changed = changed_fades.contains(self);
                if (scene_still && e.hidden && !fade_changed) {
                    ++verdict.hidden;
                    continue;
                }
                const bool shown = sphere_in_frustum(frustum, fade->centre, fade->radius) && exterior_admitted(*fade, scene) &&
                                   room_admits(w, *fade) &&
                                   (fade->radius > 7.0f || fade->distance_alpha(eye, false) > 0.0f) &&
                                   glm::dot(fade->centre - eye, forward) - fade->radius <= scene.far;
                if (!shown) {
                    if (!e.hidden) em.edit(), hide(w, self, e);
                    ++verdict.hidden;
                    continue;
                }
            } else if (!e.orphaned) {
                std::optional<glm::vec3> anchor = e.anchor_position;
                if (e.joint && w.alive(*e.joint)) {
                    const auto* g = w.get<engine::GlobalTransform>(*e.joint);
                    const auto* vis = w.get<engine::InheritedVisibility>(*e.joint);
                    if (vis && !vis->get()) {
                        if (!e.hidden) em.edit(), hide(w, self, e);
                        ++verdict.hidden;
                        continue;
                    }
                    if (g) anchor = glm::vec3(g->m[3]);
                } else if (e.joint) {
                    anchor.reset();  // a lost joint skips the tests; the step below handles it
                }
                if (anchor && glm::dot(*anchor - eye, forward) > scene.far) {
                    if (!e.hidden) em.edit(), hide(w, self, e);
                    ++verdict.hidden;
                    continue;
                }
            }
        }
        em.edit();
        e.hidden = false;

        // Owners and clock.
        std::optional<glm::mat4> anchor_matrix;
        if (e.anchor_entity && exists(*e.anchor_entity))
            if (const auto* g = w.get<engine::GlobalTransform>(*e.anchor_entity)) anchor_matrix = g->m;
        e.clock += dt;
        float time = e.clock;
        if (e.owner) {
            time = 0;
            const auto* player = w.alive(*e.owner) ? w.get<engine::AnimationPlayer>(*e.owner) : nullptr;
            const auto* anims = w.alive(*e.owner) ? w.get<quarnel_assets::model::anims::ModelAnimations>(*e.owner) : nullptr;
            if (player && anims)
                if (auto playing = doodad_anim::playing_seq(*player, *anims)) {
                    e.sequence = playing->first;
                    time = playing->second;
                }
        }
        if (e.joint) {
            if (w.alive(*e.joint)) {
                if (const auto* g = w.get<engine::GlobalTransform>(*e.joint)) e.transform = g->compute_transform();
            } else {
                e.joint.reset();
                if (!e.keep_when_orphaned) {
                    despawn_all(w, self, e, gone);
                    continue;
                }
                e.orphaned = true;
                if (!e.particles.empty()) {
                    std::string path = "<no path>";
                    if (server)
                        if (auto p = server->path_of(e.texture.id().untyped())) path = *p;
                    engine::log::debug(kSim, "fx orphan: emitter {} ({}) lost its owner with {} live particles frozen at [{}, {}, {}]",
                                       wmo_portal::entity_text(self), path, e.particles.size(), e.anchor_position.x,
                                       e.anchor_position.y, e.anchor_position.z);
                }
            }
        }
        const std::optional<size_t> seq = e.sequence ? std::optional<size_t>(size_t(*e.sequence)) : std::nullopt;
        bool child_live = false;
        for (const auto& c : e.children) child_live = child_live || !c.particles.empty();
        const bool emitting = e.def.timing.emitting(seq, time, e.clock);
        if (e.orphaned && e.particles.empty() && !child_live) {
            despawn_all(w, self, e, gone);
            continue;
        }
        if (!e.orphaned && e.particles.empty() && !child_live && !emitting) continue;
        ++verdict.live_emitters;
        e.alpha = (e.model_entity ? model_mat::model_alphas_get(w, *e.model_entity) : 1.0f) *
                  (fade ? std::clamp(fade->distance_alpha(cam.eye), 0.0f, 1.0f) : 1.0f);
        if (anchor_matrix) e.anchor_position = glm::vec3((*anchor_matrix)[3]);
        else if (!e.joint) e.anchor_position = e.transform.translation;

        // Ride frame.
        std::optional<Entity> ride_source;
        if (!rides_off) {
            if (e.anchor_entity && w.alive(*e.anchor_entity)) ride_source = rides.source(*e.anchor_entity);
            else if (e.joint && w.alive(*e.joint)) ride_source = rides.source(*e.joint);
        }
        ride_frame::StoredFrame next;
        if (ride_source && e.world_space())
            if (const auto* g = w.get<engine::GlobalTransform>(*ride_source)) next = {ride_source, ride_frame::ride_matrix(*g)};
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
            if (e.previous_position) e.previous_position = glm::vec3(*moved * glm::vec4(*e.previous_position, 1.0f));
            e.carried_velocity = rot * e.carried_velocity;
        }
        glm::quat R = e.transform.rotation;
        glm::vec3 T = e.transform.translation;
        if (e.ride_frame.source) {
            T = e.ride_frame.to_stored(T);
            R = glm::inverse(e.ride_frame.rotation()) * R;
        }
        const glm::vec3 S = e.transform.scale;

        // Emitter motion.
        const glm::vec3 point = R * conv(vec3(e.def.position), S) + T;
        const glm::vec3 delta = e.previous_position ? point - *e.previous_position : glm::vec3(0.0f);
        e.previous_position = point;
        glm::vec3 carry(0.0f);
        if (e.def.flags & flags::Follow) {
            const float x0 = e.def.follow_speed1, y0 = e.def.follow_scale1, x1 = e.def.follow_speed2,
                        y1 = e.def.follow_scale2;
            if (std::fabs(x1 - x0) >= 1e-6f) {
                const float f = std::clamp(y0 + (glm::length(delta) / dt - x0) * (y1 - y0) / (x1 - x0), 0.0f, 1.0f);
                if (f > 0.0f && delta != glm::vec3(0.0f))
                    carry = e.world_space() ? f * delta : unconv(glm::inverse(R) * (f * delta), S);
            }
        }
        if (e.def.flags & flags::InheritMotion) {
            e.motion_sample_clock += dt;
            if (e.motion_sample_clock > 0.033333335f) {
                e.carried_velocity = e.particles.empty() ? glm::vec3(0.0f)
                                                         : kInheritScale * delta * (1.0f / 30.0f) / e.motion_sample_clock;
                e.motion_sample_clock = 0;
            }
        }
        std::optional<glm::vec3> sink;
        if (e.def.shape == quarnel_m2::particles::EmitterShape::Sphere && (e.def.flags & flags::SinkAtCentre))
            sink = e.world_space() ? point : vec3(e.def.position);

        // Integration, emission, children.
        const auto params = e.def.params.sample(seq, time, e.clock);
        integrate_all(e.particles, ParticleStep{sink, dt, params.gravity, e.def.drag, carry, e.world_space()});
        EmitFrame frame;
        frame.dt = dt;
        frame.factor = emission_factor(glm::distance(e.transform.translation, cam.eye), density);
        frame.time = time;
        frame.sequence = seq;
        frame.rotation = R;
        frame.translation = T;
        frame.scale = S;
        if (collision)
            frame.ground = [collision](glm::vec3 origin, float reach) -> std::optional<float> {
                const auto hit = collision->ray_cast(origin, origin - glm::vec3(0, reach, 0));
                if (!hit) return std::nullopt;
                return *hit * reach;
            };
        emit(e, frame);
        emit_children(e, frame);
        for (auto& c : e.children) {
            const auto cp = c.def.params.sample(std::nullopt, e.clock, e.clock);
            integrate_all(c.particles, ParticleStep{std::nullopt, dt, cp.gravity, c.def.drag, glm::vec3(0.0f), e.world_space()});
            for (Particle& p : c.particles) p.fresh = false;
        }
        verdict.particles += e.particles.size();

        // The emitter entity stands at its anchor.
        const glm::vec3 at = e.world_space() ? e.anchor_position : e.transform.translation;
        if (auto* t = w.get<engine::Transform>(self); t && t->translation != at) {
            w.get_mut<engine::Transform>(self)->translation = at;
            if (auto* g = w.get_mut<engine::GlobalTransform>(self)) *g = engine::GlobalTransform::from(*w.get<engine::Transform>(self));
        }

        // Geometry-model emitters are drawn as models; they still reach the emitter dump.
        const bool quads_drawn = !e.geometry_model;
        // Drawing.
        float water_offset = 0;
        if (cam.world && quads_drawn) {
            bool far_side = false;
            if (anchor_matrix) {
                const glm::vec3 c = glm::vec3(*anchor_matrix * glm::vec4(e.cloud_anchor.centre, 1.0f));
                const auto h = liquid::water_height(water, e.anchor_entity, c);
                const bool above = !h || *h >= -(e.cloud_anchor.radius * glm::length(glm::vec3((*anchor_matrix)[0])));
                far_side = above == water.eye_under();
            } else {
                far_side = liquid::far_side_of_water(water, e.anchor_entity, e.transform.translation);
            }
            if (far_side) {
                water_offset = -40000.0f;
                if (quarnel_assets::trace::enabled_for("fx"))
                    quarnel_assets::trace::line("fx", fmt::format("far-side cloud at=[{:.1f},{:.1f},{:.1f}] n={}", e.transform.translation.x,
                                                                  e.transform.translation.y, e.transform.translation.z,
                                                                  e.particles.size()));
            }
        }
        const float order = std::min(std::floor(std::max(e.scale_factor, 0.0f)) + 1.0f, 32.0f);
        const quads::Placement placement{e.ride_frame.source ? std::optional(e.ride_frame.matrix) : std::nullopt, e.alpha,
                                         e.tile_factor, e.world_space()};
        const auto* lit_by = w.get<lighting::interior::EmitterLitBy>(self);
        const auto* light = lit_by ? w.get<lighting::interior::ParticleLight>(lit_by->root) : nullptr;
        const auto* override_light = w.get<lane::EffectLightOverride>(self);
        const auto draw = [&](const ParticleEmitterDef& def, const std::vector<Particle>& ps, const ImageHandle& tex) {
            const uint32_t start = lane_quads->vertex_count();
            quads::expand_quads(def, ps, placement, e.transform, cam.basis, lane_quads->vertices);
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
            const bool drew = lane_quads->vertex_count() > start;
            lane_quads->commit_quads(start, std::move(spec));
            if (drew) ++verdict.drawn;
        };
        const bool resident = has_texture(e.texture);
        const uint32_t own_start = lane_quads->vertex_count();
        if (quads_drawn && !e.particles.empty() && resident) draw(e.def, e.particles, e.texture);
        if (quads_drawn && depth.armed && cam.world && !e.particles.empty() && dumps::bone_selected(bones, e.def.bone)) {
            const glm::vec3 birth = e.ride_frame.source ? e.ride_frame.to_world(point) : point;
            const uint32_t own_end = lane_quads->vertex_count();
            dumps::DepthEmitter d{depth.frame, &e.def, &e.particles, placement, e.transform, birth, cam.basis, resident,
                                  own_end > own_start ? lane_quads->vertices.data() + own_start : nullptr,
                                  size_t(own_end - own_start)};
            dumps::DepthCamera dc{std::nullopt, cam_global.m, cam_proj->clip_from_view()};
            if (const auto* c = w.get<engine::Camera>(cam.entity)) {
                if (c->viewport) dc.viewport = c->viewport->size;
                else if (c->target.kind == engine::RenderTarget::ToImage && images)
                    if (const auto* img = images->get(c->target.image.id())) dc.viewport = img->size();
            }
            for (const auto& line : dumps::depth_lines(d, dc)) engine::log::info(kDepthDump, "{}", line);
        }
        if (emit_due && emit_filter) {
            dumps::EmitSnapshot snap{e.sequence, &e.def, &params, e.particles.size(), time,
                                     e.def.timing.rate(seq, time, e.clock), point, emitting && !e.orphaned};
            const std::optional<Entity> named = e.owner ? e.owner : e.anchor_entity;
            if (auto line = dumps::emit_line(*emit_filter, object_name(w, named), snap)) fmt::print("{}\n", *line);
        }
        for (const auto& c : e.children)
            if (quads_drawn && !c.particles.empty() && c.texture && has_texture(*c.texture)) draw(c.def, c.particles, *c.texture);
    }
    for (Entity g : gone) w.despawn(g);
}

void ParticlePlugin::build(engine::App& app) {
    if (!app.is_plugin_added<lane::EffectLanePlugin>()) app.add_plugin(lane::EffectLanePlugin{});
    app.init_resource<ParticleTuning>();
    app.init_resource<lane::EffectQuads>();
    app.init_resource<SceneMemo>();
    app.init_resource<ParticleVerdict>();
    using engine::PostUpdate;
    using engine::system;
    app.add_systems(PostUpdate, system<&wire_child_emitters>()
                                    .in_set(billboard::BillboardPlace)
                                    .after<&lane::begin_effect_frame>()
                                    .after<&billboard::billboard_joint_palette>()
                                    .after<&billboard::finalize_rig_worlds>()
                                    .after<&billboard::face_billboards>());
    app.add_systems(PostUpdate, system<&simulate_particles>()
                                    .in_set(billboard::BillboardPlace)
                                    .after<&wire_child_emitters>());
    app.add_systems(PostUpdate, system<&model::update_model_particles>()
                                    .in_set(billboard::BillboardPlace)
                                    .after<&simulate_particles>());
}

}  // namespace quarnel_world::particles
