/*
 * Advances each ribbon trail once per run and appends the visible ones as quads to the shared
 * EffectQuads buffer. For a trail, the parent's transform gives the emission point, stored edges
 * are moved into the current ride frame, and culling then decides between holding the trail and
 * simulating it. A simulated trail expires old edges before it emits new ones, and is drawn only
 * if its texture, alpha and point count allow. RibbonVerdict counts live and drawn trails for the
 * latest run.
 */
#include "quarnel_world/ribbons/sim.hpp"

#include <algorithm>
#include <cmath>

#include "engine/anim/player.hpp"
#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/liquid/water_view.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/particles/sim.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_world::ribbons {

namespace {

using engine::Entity;
using engine::World;
namespace ec = wmo_portal::exterior_cull;

// True when the sphere lies wholly behind one of the first five planes, touching included: a
// signed distance of -2 with radius 2 sums to 0 and counts as outside. Distance along the view is
// left to the caller, which compares depth with scene.far.
bool sphere_outside(const ec::Frustum& f, glm::vec3 c, float r) {
    for (int i = 0; i < 5; ++i) {
        const glm::vec4& p = f.planes[size_t(i)];
        if (glm::dot(glm::vec3(p), c) + p.w + r <= 0.0f) return true;
    }
    return false;
}

// The visibility keys at the anim source's playing clip.
bool visible_now(const World& w, const RibbonTrail& t) {
    if (!t.def.visibility || t.def.visibility->steps.empty()) return true;
    // With no animation source the keys are read at animation 0, time 0; a source that is dead or
    // lacks its player or clips hides the ribbon instead.
    if (!t.anim_source) return t.def.visibility->at(0, 0.0f);
    const auto* player = w.alive(*t.anim_source) ? w.get<engine::AnimationPlayer>(*t.anim_source) : nullptr;
    const auto* anims = w.alive(*t.anim_source) ? w.get<quarnel_assets::model::anims::ModelAnimations>(*t.anim_source) : nullptr;
    if (!player || !anims) return false;
    uint16_t id = 0;
    float time = 0;
    if (auto playing = doodad_anim::playing_seq(*player, *anims)) {
        // The keys are looked up by animation id, so the playing sequence is matched to its clip
        // first. If nothing plays or no clip matches, id 0 and time 0 stay in force.
        for (const auto& clip : anims->clips)
            if (clip.sequence == playing->first) {
                id = clip.animation_id;
                time = playing->second;
                break;
            }
    }
    return t.def.visibility->at(id, time);
}

}  // namespace

void simulate_ribbons(World& w) {
    auto& verdict = w.init_resource<RibbonVerdict>();
    // Cleared before the early returns, so a run without exactly one world camera reports zeros,
    // not the previous counts.
    verdict = {};
    Entity cam_entity;
    engine::GlobalTransform cam_global;
    const engine::Projection* proj = nullptr;
    {
        auto q = w.query<Entity, const engine::GlobalTransform&, const engine::Projection&, engine::With<view::WorldCamera>>();
        if (q.count() != 1) return;
        auto [e, g, p] = *q.single();
        cam_entity = e;
        cam_global = g;
        proj = &p;
    }
    const auto* clock = w.res<engine::FrameTime>();
    // A long frame is cut to 0.1 s of simulation: a 0.5 s hitch advances trails by 0.1 s. The
    // elapsed time is not clamped.
    const float dt = std::min(clock ? clock->delta_secs() : 0.0f, 0.1f);
    const float elapsed = clock ? clock->elapsed_secs() : 0.0f;
    const glm::vec3 eye(cam_global.m[3]);
    const glm::vec3 forward = -glm::normalize(glm::vec3(cam_global.m[2]));
    const auto depth = [&](glm::vec3 p) { return glm::dot(p - eye, forward); };
    const particles::SceneFrame scene = particles::scene_gates(w, cam_global, *proj);
    const ec::Frustum frustum = ec::frustum_of(ec::clip_from_world(cam_global, *proj));
    const auto* images = w.res<engine::Assets<engine::Image>>();
    auto* lane_quads = w.res_mut<lane::EffectQuads>();
    if (!lane_quads) return;
    const ride_frame::RideFrames rides{&w};
    const bool rides_off = ride_frame::disabled();
    const liquid::WaterInterleave water(w);
    const bool eye_under = water.eye_under();

    std::vector<Entity> gone;
    for (auto [self, tm] : w.query<Entity, engine::Mut<RibbonTrail>>()) {
        RibbonTrail& t = tm.edit();
        // Parent.
        const engine::GlobalTransform* pg = nullptr;
        if (t.parent) {
            pg = w.alive(*t.parent) ? w.get<engine::GlobalTransform>(*t.parent) : nullptr;
            // Losing the parent is permanent. The orphan stops emitting and skips both cull
            // branches, so its remaining edges keep going through expire_and_fall; once none are
            // left, the check below removes the entity.
            if (!pg) t.parent.reset();
        }
        if (!t.parent && t.edges.empty()) {
            gone.push_back(self);
            continue;
        }
        glm::vec3 P(0.0f), U(0.0f, 1.0f, 0.0f);
        if (pg) {
            const engine::Transform d = pg->compute_transform();
            P = pg->transform_point(t.offset);
            const glm::vec3 u = d.rotation * glm::vec3(-1, 0, 0);
            const float len = glm::length(u);
            // The parent's turned -X axis becomes the strip's up direction; a degenerate or
            // non-finite result keeps the default +Y.
            if (len > 1e-6f && std::isfinite(len)) U = u / len;
        }
        ++verdict.live;

        // Ride frame.
        ride_frame::StoredFrame next;
        // The owner is preferred over the parent as the way to find what the trail rides on.
        const std::optional<Entity> src = t.owner ? t.owner : t.parent;
        if (src && !rides_off && w.alive(*src))
            if (auto f = rides.source(*src))
                if (const auto* g = w.get<engine::GlobalTransform>(*f)) next = {f, ride_frame::ride_matrix(*g)};
        ride_frame::StoredFrame stored = t.ride.value_or(ride_frame::StoredFrame{});
        // Edges are stored in the ride frame's coordinates. When the frame changes, they are
        // converted here, ahead of the cull, so that a held trail also stays in step with t.ride.
        if (auto moved = stored.retarget(next))
            for (Edge& e : t.edges) {
                e.top = glm::vec3(*moved * glm::vec4(e.top, 1.0f));
                e.bottom = glm::vec3(*moved * glm::vec4(e.bottom, 1.0f));
            }
        t.ride = stored.source ? std::optional(stored) : std::nullopt;

        // Cull.
        bool culled = false;
        if (!t.fade) {
            culled = t.parent && depth(P) > scene.far;
        } else if (t.parent) {
            const auto& f = *t.fade;
            // The cheap early exits matter here: the first failing test ends the chain. The far
            // test uses the sphere's nearest depth, so centre depth 110 with radius 20 gives 90
            // and passes a far limit of 100.
            culled = !particles::exterior_admitted(f, scene) || !particles::room_admits(w, f) ||
                     sphere_outside(frustum, f.centre, f.radius) || depth(f.centre) - f.radius > scene.far ||
                     !within_fade(f, eye);
        }
        if (culled) {
            hold_while_culled(t, dt);
            continue;
        }

        // Colour, alpha and height tracks run on the trail's own clock, kept in seconds and
        // sampled in milliseconds (1.5 s reads at 1500). Visibility follows the animation clip
        // instead.
        t.clock += dt;
        const float ms = t.clock * 1000.0f;
        const float above = std::max(t.def.height_above.sample_ms(ms), 0.0f);
        const float below = std::max(t.def.height_below.sample_ms(ms), 0.0f);
        const bool visible = visible_now(w, t);
        const bool emitting = t.parent.has_value() && visible;
        // Runs before emission, so edges added in this run are not expired or dropped by it.
        expire_and_fall(t, elapsed, dt);
        if (emitting) {
            const glm::vec3 p = t.ride ? t.ride->to_stored(P) : P;
            // A direction takes only the inverse rotation; applying the frame's translation, as
            // for the point, would skew it.
            const glm::vec3 u = t.ride ? glm::inverse(t.ride->rotation()) * U : U;
            emit_edges(t, p, u, above, below, elapsed, dt);
        }

        // Draw.
        if (!visible || !images || !images->get(t.texture.id())) continue;
        // Written as a negated comparison, so a NaN alpha also skips the draw.
        if (t.owner && !(model_mat::model_alphas_get(w, *t.owner) > 0.001f)) continue;
        if (strip_points(t, emitting) < 2) continue;
        const auto c = t.def.color.sample_ms(ms);
        const float a = std::max(t.def.alpha.sample_ms(ms), 0.0f);
        // P and U are passed in world space, while the stored edges need the ride matrix that goes
        // with them.
        StripInput in{emitting, P, U, above, below, elapsed, glm::vec4(c[0], c[1], c[2], a),
                      t.ride ? std::optional(t.ride->matrix) : std::nullopt};
        // Taken before build_strip appends, so commit_quads knows where this trail's vertices
        // begin.
        const uint32_t start = lane_quads->vertex_count();
        const glm::vec3 head = build_strip(t, in, lane_quads->vertices);
        if (auto* tr = w.get_mut<engine::Transform>(self)) {
            tr->translation = head;
            // The global transform is refreshed along with the local one, so it already holds the
            // new head position within this run.
            if (auto* g = w.get_mut<engine::GlobalTransform>(self)) *g = engine::GlobalTransform::from(*tr);
        }
        ++verdict.drawn;

        // Water side.
        bool under_water = false;
        const std::optional<Entity> probe = t.owner ? t.owner : t.parent;
        const auto* og = t.owner && w.alive(*t.owner) ? w.get<engine::GlobalTransform>(*t.owner) : nullptr;
        if (og) {
            const glm::vec3 c3 = og->transform_point(glm::vec3(t.model_bounds));
            const auto h = liquid::water_height(water, probe, c3);
            // The model's whole bounding sphere must be submerged: radius 2 at scale 1.5 needs a
            // height below -3. Without an owner transform, the strip's head alone decides.
            under_water = h && *h < -(t.model_bounds.w * glm::length(glm::vec3(og->m[0])));
        } else {
            const auto h = liquid::water_height(water, probe, head);
            under_water = h && *h < 0.0f;
        }
        lane::EffectDrawSpec spec;
        spec.view = cam_entity;
        spec.owner = self;
        spec.texture = t.texture.id();
        spec.anchor = head;
        // A ribbon across the water surface from the eye gets a shifted bias: order_bias 5 becomes
        // -39995, and stays 5 when both are on the same side.
        spec.sort_bias = under_water != eye_under ? t.order_bias - 40000.0f : t.order_bias;
        spec.blend = particles::blend_of(t.def.blend);
        // Additive strips fade towards black, which adds nothing; blending them to the scene's fog
        // colour would brighten the fog.
        spec.fog = t.def.blend == quarnel_m2::particles::ParticleBlend::Add ? lane::EffectFog::Black : lane::EffectFog::Scene;
        lane_quads->commit_quads(start, std::move(spec));
    }
    // Despawning waits until the loop is over, so the query is not changed while it is being
    // walked.
    for (Entity e : gone) w.despawn(e);
}

void RibbonPlugin::build(engine::App& app) {
    app.init_resource<RibbonVerdict>();
    app.init_resource<lane::EffectQuads>();
    // The order matters: parent transforms are read after finalize_rig_worlds, and quads are
    // appended after begin_effect_frame.
    app.add_systems(engine::PostUpdate, engine::system<&simulate_ribbons>()
                                            .in_set(billboard::BillboardPlace)
                                            .after<&lane::begin_effect_frame>()
                                            .after<&billboard::billboard_joint_palette>()
                                            .after<&billboard::finalize_rig_worlds>());
}

}  // namespace quarnel_world::ribbons
