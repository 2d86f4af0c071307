/*
 * Decides each frame which animated hosts run and applies the changes. gate_scene_of gathers
 * camera, portal and interior state into a GateScene, host_awake judges one host against it, and
 * set_awake carries out a flip on the player, the parked marker and the global sequences.
 * Rerolling variations comes before gating, so a host woken in the same frame starts the clip just
 * chosen. The clip and its start time stay on the host while it sleeps, which is what lets it
 * resume in phase.
 */
#include "quarnel_world/doodad_anim/gate.hpp"

#include <cmath>
#include <limits>

#include "engine/anim/player.hpp"
#include "engine/render/camera.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/anim_rng.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_world/doodad_anim/lazy.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/rig_anim/global_seq.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/view_scene.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::doodad_anim {

// Larger props are seen from further away. A host drops out once its near edge passes start plus
// span: radius 2 gives 100 + 25, so the centre may be just under 127 away.
std::optional<std::pair<float, float>> distance_band(float r) {
    if (r <= 0.5f) return std::pair{40.0f, 10.0f};
    if (r <= 2.5f) return std::pair{100.0f, 25.0f};
    if (r <= 7.0f) return std::pair{150.0f, 50.0f};
    return std::nullopt;
}

namespace {

bool in_frustum(const GateScene::Camera& cam, glm::vec3 c, float r) {
    // The sphere is out once its centre lies a full radius or more behind one plane. Touching a
    // plane from outside counts as out.
    for (const auto& p : cam.planes)
        if (glm::dot(glm::vec3(p), c) + p.w + r <= 0) return false;
    return true;
}

}  // namespace

GateScene gate_scene_of(engine::World& w) {
    namespace ec = wmo_portal::exterior_cull;
    GateScene s;
    std::optional<ec::CameraView> view;
    for (auto [g, projection] :
         w.query<const engine::GlobalTransform&, const engine::Projection&, engine::With<view::WorldCamera>>()) {
        view = ec::CameraView{g.m, projection.clip_from_view()};
        const auto planes = ec::frustum_of(view->clip_from_world()).planes;
        GateScene::Camera cam;
        cam.position = g.translation();
        // The camera looks down its local negative Z, so the third column of its matrix is
        // negated.
        cam.view_dir = -glm::normalize(glm::vec3(g.m[2]));
        // The four sides and the near plane; the far side is the depth test's.
        for (size_t i = 0; i < cam.planes.size(); ++i) cam.planes[i] = planes[i];
        s.camera = cam;
        break;
    }
    if (const auto* distance = w.res<view::ViewDistance>()) s.far = distance->far_clip;
    if (const auto* c = w.res<wmo_portal::CameraInteriorClaim>(); c && c->claim) s.claim = c->claim->room.instance;
    if (const auto* windows = w.res<wmo_portal::ExteriorWindows>()) {
        const ec::ExteriorGate gate = ec::ExteriorGate::build(*windows, view);
        // The gate is captured by value because the function outlives this local. An open gate
        // leaves the function empty, which host_awake reads as admitting everything.
        if (!gate.open()) s.admits_sphere = [gate](glm::vec3 c, float r) { return gate.admits_sphere(c, r); };
    }
    // Holds a reference to the world, so the scene must not outlive it.
    s.building_visible = [&w](engine::Entity wmo, const std::vector<uint16_t>& groups) {
        const auto* inst = w.alive(wmo) ? w.get<wmo_portal::WmoPortalInstance>(wmo) : nullptr;
        if (!inst) return false;
        // A group index past the end of the flags counts as visible, so too short a flag list
        // keeps the prop awake. An empty group list gives false.
        for (uint16_t g : groups)
            if (g >= inst->visible.size() || inst->visible[g]) return true;
        return false;
    };
    s.changed = view_scene_changed(w);
    return s;
}

bool host_awake(const DoodadAnimHost& h, bool part_visible, const GateScene& s) {
    // A host with parts relies on their visibility and then only on the frustum; the room,
    // building and distance tests below are for hosts without parts. With no camera, visible parts
    // keep it awake, while a host without parts sleeps.
    if (!h.parts.empty()) {
        if (!part_visible) return false;
        if (!s.camera) return true;
        return in_frustum(*s.camera, h.centre, h.radius);
    }
    if (!s.camera) return false;
    const auto& cam = *s.camera;
    if (!in_frustum(cam, h.centre, h.radius)) return false;
    // A host in the camera's own room skips the exterior gate, which concerns what is seen through
    // the windows.
    const bool same_room = h.room && s.claim && *h.room == *s.claim;
    if (!same_room && s.admits_sphere && !s.admits_sphere(h.centre, h.radius)) return false;
    if (h.building) {
        const auto& [wmo, groups] = *h.building;
        if (!s.building_visible || !groups || !s.building_visible(wmo, *groups)) return false;
    }
    // Compares the depth of the sphere's nearest point with the far clip, since the frustum planes
    // leave the far side out.
    if (glm::dot(h.centre - cam.position, cam.view_dir) - h.radius > s.far) return false;
    if (auto band = distance_band(h.radius)) {
        // Distance is measured on the ground plane; height does not count.
        const float d = glm::length(glm::vec2(h.centre.x - cam.position.x, h.centre.z - cam.position.z));
        if (!(1 - ((d - h.radius) - band->first) / band->second > 0)) return false;
    }
    return true;
}

float resume_phase(float now, float started, float duration) {
    // fmod keeps the sign of its first argument: now 1, started 2 and duration 3 give -1, raised
    // to 2. The duration must be above zero, which set_awake checks first.
    float t = std::fmod(now - started, duration);
    if (t < 0) t += duration;
    return t;
}

void set_awake(engine::World& w, engine::Entity e, bool awake, float now) {
    auto* host = w.get_mut<DoodadAnimHost>(e);
    if (!host) return;
    host->awake = awake;
    // Copied out before components are added or removed, so nothing below reads through the
    // earlier pointer.
    const auto clip = host->clip;
    const float started = host->started;
    if (awake) {
        w.remove<rig_anim::AnimParked>(e);
        if (auto* p = w.get_mut<engine::AnimationPlayer>(e); p && clip) {
            auto& a = p->start(clip->first).repeat_forever();
            // A clip of zero length has no phase to seek to and simply starts at its beginning.
            if (clip->second > 0) a.seek_to(resume_phase(now, started, clip->second));
        }
    } else {
        w.get_mut<DoodadAnimHost>(e)->slept_at = now;
        w.insert(e, rig_anim::AnimParked{});
        if (auto* p = w.get_mut<engine::AnimationPlayer>(e)) p->stop_all();
    }
    if (auto* d = w.get_mut<rig_anim::GlobalSeqDrive>(e)) d->paused = !awake;
}

void reroll_doodad_variation(engine::World& w, float now) {
    auto& rng = w.init_resource<quarnel_assets::anim_rng::AnimRng>();
    std::vector<engine::Entity> due;
    // Due hosts are collected first, so the query is finished before anything is written.
    for (auto [e, h] : w.query<engine::Entity, const DoodadAnimHost&>())
        if (h.variation && h.next_reroll <= now) due.push_back(e);
    for (auto e : due) {
        auto* h = w.get_mut<DoodadAnimHost>(e);
        const auto* anims = w.get<quarnel_assets::model::anims::ModelAnimations>(e);
        const uint16_t roll = rng.draw();
        const auto* clip = anims ? anims->pick_variation(*h->variation, roll) : nullptr;
        if (!clip) {
            // With no clip to pick, the variation is cleared, so the host is not due again and
            // keeps its present clip.
            h->variation.reset();
            continue;
        }
        const uint32_t repeats = rng.replay_count(clip->replay[0], clip->replay[1]);
        h->started = now;
        // Three repeats of a 2 second clip chosen at 10 put the next reroll at 16.
        h->next_reroll = now + std::max(float(repeats) * clip->duration, std::numeric_limits<float>::epsilon());
        h->clip = std::pair{clip->node, clip->duration};
        // A sleeping host only records its new clip and start time; set_awake plays it on waking.
        if (h->awake)
            if (auto* p = w.get_mut<engine::AnimationPlayer>(e)) {
                p->stop_all();
                p->play(clip->node).repeat_forever();
            }
    }
}

void gate_doodad_anim(engine::World& w, engine::Commands& cmds, float now) {
    static bool announced = false;
    const GateScene s = gate_scene_of(w);
    auto moved = w.query<engine::Entity, engine::Changed<engine::Visibility>, engine::With<model_mat::ModelPart>>();
    // When nothing changed, hosts keep their recorded state and only newly added ones are judged.
    // Without a camera every host is judged each frame.
    const bool steady = !s.changed && s.camera && moved.is_empty();
    std::vector<std::pair<engine::Entity, bool>> flips;
    std::vector<engine::Entity> promote;
    bool any = false;
    auto fresh = w.query<engine::Entity, engine::Added<DoodadAnimHost>>();
    for (auto [e, h] : w.query<engine::Entity, const DoodadAnimHost&>()) {
        any = true;
        bool awake = h.awake;
        if (!steady || fresh.contains(e)) {
            bool part_visible = false;
            for (auto p : h.parts) {
                const auto* v = w.alive(p) ? w.get<engine::Visibility>(p) : nullptr;
                if (v && *v != engine::Visibility::Hidden) part_visible = true;
            }
            awake = host_awake(h, part_visible, s);
        }
        // Tests the state from before this pass, so a host woken below is first considered for
        // promotion in the next one.
        if (h.awake && w.has<LazyRig>(e) && !w.has<rig_palette::RigSkin>(e)) promote.push_back(e);
        if (awake != h.awake) flips.emplace_back(e, awake);
    }
    if (any && !announced) {
        announced = true;
        engine::log::info(engine::log::Target{"quarnel_world::doodad_anim"}, "doodad anim: first host armed");
    }
    // Promotions and flips change components, so both wait until the query loop has ended.
    for (auto e : promote) promote_lazy_rig(w, cmds, e);
    for (auto [e, awake] : flips) set_awake(w, e, awake, now);
}

}  // namespace quarnel_world::doodad_anim
