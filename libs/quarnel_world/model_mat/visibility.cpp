/*
 * Decides once a frame which model parts and WMO group meshes are hidden, and keeps their mesh
 * tags and fade materials in step. apply_model_visibility first builds the shared inputs (camera,
 * exterior gate, debug switches), then picks the parts to recompute: all of them, or in a quiet
 * frame those with a change of their own. Each picked part becomes a job that is decided without
 * touching the world, possibly on worker threads, and written back afterwards on the calling
 * thread. Group meshes that are not model parts get a simpler test in a second loop, which runs
 * every frame.
 */
#include "quarnel_world/model_mat/visibility.hpp"

#include <cmath>
#include <set>
#include <span>

#include "engine/core/task_pool.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/dev_state.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/model_mat/water_side.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/view_scene.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::model_mat {

using Mat3d = engine::MeshMaterial3d<ModelMaterial>;
using wmo_portal::WmoGroupVis;
using wmo_portal::WmoPortalInstance;

namespace {

struct Cam {
    glm::vec3 pos{0.0f}, fwd{0.0f, 0.0f, -1.0f};
};

template <class R>
bool res_changed(const engine::World& w) {
    // A missing resource counts as unchanged. The tick is compared with this system's last run, so
    // a change made since then is noticed once.
    return w.res<R>() && w.res_changed_tick<R>() > w.last_run();
}

// Outdoor scenery seen from inside a building: the frame's exterior gate (none without the
// windows) and the placement the camera stands in, whose own scenery the gate never hides.
struct SceneGate {
    std::optional<wmo_portal::exterior_cull::ExteriorGate> gate;
    std::optional<engine::Entity> claimed;

    static SceneGate build(engine::World& w) {
        SceneGate g;
        if (const auto* windows = w.res<wmo_portal::ExteriorWindows>()) {
            std::optional<wmo_portal::exterior_cull::CameraView> view;
            for (auto [gt, projection] :
                 w.query<const engine::GlobalTransform&, const engine::Projection&, engine::With<view::WorldCamera>>()) {
                view = wmo_portal::exterior_cull::CameraView{gt.m, projection.clip_from_view()};
                break;
            }
            // With no world camera the view is passed on empty; the gate is still built from the
            // windows.
            g.gate = wmo_portal::exterior_cull::ExteriorGate::build(*windows, view);
        }
        if (const auto* c = w.res<wmo_portal::CameraInteriorClaim>(); c && c->claim) g.claimed = c->claim->room.instance;
        return g;
    }
    bool admits(const engine::GlobalTransform& gt, const engine::Aabb* box, const WmoGroupVis* group) const {
        // Checked before the gate, so scenery of the building the camera stands in stays admitted
        // whatever the windows show. An entity without a group cannot claim this exemption.
        if (claimed && group && group->instance == *claimed) return true;
        return !gate || gate->admits(gt.m, box ? std::optional(*box) : std::nullopt);
    }
};

// True when no shared input moved, so that parts without a change of their own may keep their last
// result. Without a camera the answer is false and every part is recomputed.
bool quiet_frame(engine::World& w, bool have_camera) {
    if (!have_camera) return false;
    if (view_scene_changed(w)) return false;
    if (res_changed<dev_state::DebugState>(w) || res_changed<FarSideTwins>(w)) return false;
    // A card's result depends on its host's inherited visibility, which is not a component of the
    // card itself; a change on any entity therefore forces the full pass.
    if (!w.query<engine::Entity, engine::Changed<engine::InheritedVisibility>>().is_empty()) return false;
    return true;
}

uint32_t with_fade_alpha(uint32_t word, float v) {
    // A NaN product hides the part's fade (field 1), unlike the tag helper's NaN-as-opaque.
    return mesh_tag::with_alpha(word, std::isnan(v) ? 0.0f : v);
}

}  // namespace

void apply_model_visibility(engine::World& w, VisState& st) {
    const auto* debug = w.res<dev_state::DebugState>();
    const auto* distance = w.res<view::ViewDistance>();
    const auto* twins = w.res<FarSideTwins>();
    const SceneGate gate = SceneGate::build(w);
    const dev_state::ModelDebug models = debug ? debug->models : dev_state::ModelDebug{};
    const float far_clip = distance ? distance->far_clip : 350.0f;

    std::optional<Cam> cam;
    for (auto [gt] : w.query<const engine::GlobalTransform&, engine::With<view::WorldCamera>>()) {
        cam = Cam{gt.translation(), -glm::normalize(glm::vec3(gt.m[2]))};
        break;
    }
    // A removed marker leaves nothing for a Changed query to find, so removals are read
    // separately. The cursor is drained in busy frames too; otherwise old removals would pile up
    // for the next quiet one.
    std::set<engine::Entity> lost_far;
    if (const auto* m = w.removals(engine::type_index<FarSideOfWater>()))
        while (const auto* e = m->next(st.far_removed)) lost_far.insert(*e);
    const bool quiet = quiet_frame(w, cam.has_value());
    std::set<engine::Entity> own_change;
    if (quiet) {
        // One query per component that a part's own decision reads; the set merges parts that
        // changed in several ways.
        auto collect = [&]<class C>() {
            for (auto [e] : w.query<engine::Entity, engine::With<ModelPart>, engine::Changed<C>>()) own_change.insert(e);
        };
        collect.operator()<engine::GlobalTransform>();
        collect.operator()<WmoGroupVis>();
        collect.operator()<doodad_anim::MatAnim>();
        collect.operator()<FarSideOfWater>();
    }

    // Each part's decision reads only shared inputs and its own components, so the decisions run
    // in parallel batches; the writes (which mark changes) follow on this thread.
    struct Job {
        // Inputs first, then the three results. The pointers lead into component storage, so
        // nothing may insert or remove components or entities between the gathering loop and the
        // write-back.
        engine::Entity e;
        const ModelPart* part;
        const engine::GlobalTransform* gt;
        engine::Mut<engine::Visibility> vis;
        const DoodadFade* doodad;
        std::optional<engine::Mut<engine::MeshTag>> tag;
        std::optional<engine::Mut<Mat3d>> mat;
        const engine::Aabb* box;
        const WmoGroupVis* group;
        const doodad_anim::MatAnim* anim;
        bool far;
        const billboard::BillboardCard* card;
        bool scene;
        engine::Visibility want = engine::Visibility::Inherited;
        // Empty results mean that the part has no tag to write, or no material to choose, and is
        // left as it is.
        std::optional<uint32_t> word;
        std::optional<MaterialHandle> material;
    };
    std::vector<Job> jobs;
    for (auto [e, part, gt, vis, doodad, tag, mat, box, group, anim, far, card, scene] :
         w.query<engine::Entity, const ModelPart&, const engine::GlobalTransform&, engine::Mut<engine::Visibility>,
                 engine::Opt<const DoodadFade>, engine::Opt<engine::Mut<engine::MeshTag>>, engine::Opt<engine::Mut<Mat3d>>,
                 engine::Opt<const engine::Aabb>, engine::Opt<const WmoGroupVis>, engine::Opt<const doodad_anim::MatAnim>,
                 engine::Opt<const FarSideOfWater>, engine::Opt<const billboard::BillboardCard>,
                 engine::Opt<const wmo_portal::exterior_cull::ExteriorScene>>()) {
        if (quiet && !lost_far.contains(e) && !own_change.contains(e)) continue;
        jobs.push_back({e, &part, &gt, vis, doodad, tag, mat, box, group, anim, far != nullptr, card, scene != nullptr,
                        engine::Visibility::Inherited, std::nullopt, std::nullopt});
    }

    // The decisions look up other entities (group instance, card host) through this const view;
    // they must not write to the world, as several may run at once.
    const engine::World& shared = w;
    auto decide = [&](Job& j) {
        const ModelPart& part = *j.part;
        const engine::GlobalTransform& gt = *j.gt;
        const size_t cls = size_t(part.cls), lane = size_t(part.lane);
        // Switches 0 to 3 belong to the classes and 4 to 8 to the lanes: lane 2 reads switch 6.
        // Values beyond either range have no switch and count as shown.
        const bool shown = (cls < 4 ? models.switches[cls] : true) && (4 + lane < 9 ? models.switches[4 + lane] : true);
        bool in_range = true;
        if (cam && (part.cls == PartClass::Doodad || part.cls == PartClass::Wmo)) {
            glm::vec3 centre = gt.translation();
            float radius = 0.0f;
            if (j.box) {
                centre = glm::vec3(gt.m * glm::vec4(j.box->center, 1.0f));
                radius = glm::length(j.box->half) * glm::length(glm::vec3(gt.m[0]));
            }
            // The near edge of the bounding sphere decides: at far clip 350, depth 360 with radius
            // 10 is still in range, with radius 9 it is not. This is depth along the view, not
            // distance, so things behind the camera pass.
            in_range = far_clip >= glm::dot(cam->fwd, centre - cam->pos) - radius;
        }
        float t = 1.0f;
        if (j.doodad && cam) {
            const glm::vec3 c = glm::vec3(gt.m * glm::vec4(j.doodad->center, 1.0f));
            // Horizontal distance only: a camera at (0,50,0) and a centre at (3,0,4) are 5 apart.
            // Height does not fade a prop.
            t = doodad_fade_alpha(j.doodad->radius, std::hypot(c.x - cam->pos.x, c.z - cam->pos.z));
        }
        const WmoPortalInstance* inst = j.group ? shared.get<WmoPortalInstance>(j.group->instance) : nullptr;
        // The portal test applies only with a group, culling switched on and a live instance;
        // lacking one of them, the part passes. The order of the terms also keeps the null
        // instance from being dereferenced.
        const bool portal = !(j.group && models.portal_cull && inst) || j.group->drawn_by(*inst);
        std::optional<bool> fog;
        // Stays empty for a part without a group, whose fog bit is then left alone; a group whose
        // instance is gone gets false, which clears the bit.
        if (j.group) fog = inst && j.group->interior_fogged_by(*inst);
        const float a = j.anim ? j.anim->value : 1.0f;
        bool admitted = true;
        // Outdoor scenery answers to the exterior gate; anything else only to the card's host.
        if (j.scene) admitted = gate.admits(gt, j.box, j.group);
        else if (j.card && j.card->host && shared.alive(*j.card->host))
            if (const auto* inh = shared.get<engine::InheritedVisibility>(*j.card->host); inh && !inh->v) admitted = false;
        // A NaN fade or animation value fails its comparison and hides the part.
        const bool drawn = shown && in_range && t > 0.0f && a > 0.0f && portal && admitted;
        j.want = drawn ? engine::Visibility::Inherited : engine::Visibility::Hidden;
        if (j.tag) {
            uint32_t word = j.tag->get().v;
            // Other parts keep the alpha already in their tag. Where it is recomputed, both
            // factors multiply: animation 0.5 and fade 0.5 give 0.25.
            const bool recompute = j.doodad || (j.anim && (j.anim->drives_tag || (!j.anim->host && !j.anim->resting)));
            if (recompute) word = with_fade_alpha(word, a * t);
            if (fog) word = mesh_tag::with_flag(word, mesh_tag::kInteriorFog, *fog);
            j.word = word;
        }
        if (j.doodad && j.mat) {
            // A prop is blended as soon as it fades at all. classify_part leaves the material of
            // props alone and only sets the far-side marker, so the far twin is chosen here; if
            // there is none, the plain blend material serves.
            MaterialHandle choice = t < 1.0f ? j.doodad->blend : j.doodad->opaque;
            if (t < 1.0f && j.far && twins)
                if (auto twin = twins->far_of(j.doodad->blend)) choice = *twin;
            j.material = std::move(choice);
        }
    };
    auto* pools = w.res_mut_untracked<engine::TaskPools>();
    engine::TaskPool* compute = pools ? &pools->compute : nullptr;
    const size_t threads = compute ? compute->threads() : 1;
    // Small sets, or a pool with a single thread, are decided in place.
    if (threads < 2 || jobs.size() < 64) {
        for (Job& j : jobs) decide(j);
    } else {
        const size_t batches = std::min(jobs.size(), threads * 4);
        // Rounded up so that no job is left over: 100 jobs on 8 threads aim at 32 batches, which
        // gives 4 jobs each and 25 tasks.
        const size_t per = (jobs.size() + batches - 1) / batches;
        std::vector<engine::Task<void>> tasks;
        for (size_t at = 0; at < jobs.size(); at += per) {
            std::span<Job> part(jobs.data() + at, std::min(per, jobs.size() - at));
            tasks.push_back(compute->spawn([part, &decide] {
                for (Job& j : part) decide(j);
            }));
        }
        // The tasks hold a span into jobs and a reference to decide, so all must finish before the
        // results are read or this scope ends.
        for (auto& t : tasks) t.wait();
    }
    for (Job& j : jobs) {
        // Each write is guarded by a comparison because writing marks the component changed. An
        // unconditional material write, for one, would make classify_water_side look at the part
        // again.
        if (*j.vis != j.want) j.vis = j.want;
        if (j.tag && j.word && *j.word != j.tag->get().v) j.tag->edit().v = *j.word;
        if (j.mat && j.material && j.mat->get().h != *j.material) j.mat->edit().h = *j.material;
    }

    // WMO group meshes that are not model parts: every frame, no lanes and no alpha.
    for (auto [group, vis, gt, box, tag, scene] :
         w.query<const WmoGroupVis&, engine::Mut<engine::Visibility>, const engine::GlobalTransform&,
                 engine::Opt<const engine::Aabb>, engine::Opt<engine::Mut<engine::MeshTag>>,
                 engine::Opt<const wmo_portal::exterior_cull::ExteriorScene>, engine::Without<ModelPart>>()) {
        const WmoPortalInstance* inst = w.get<WmoPortalInstance>(group.instance);
        bool portal = true;
        if (models.portal_cull && inst) {
            // One visible group is enough to show the mesh. A group number beyond the visibility
            // table counts as visible, while a missing or empty group list hides the mesh.
            portal = false;
            if (group.groups)
                for (uint16_t g : *group.groups)
                    if (g >= inst->ever_visible.size() || inst->ever_visible[g]) portal = true;
        }
        const bool admitted = !scene || gate.admits(gt, box, &group);
        const auto want = !models.switches[1] || !portal || !admitted ? engine::Visibility::Hidden : engine::Visibility::Inherited;
        if (*vis != want) vis = want;
        if (tag) {
            // The flag is worked out even for a hidden mesh, so it is already right when the mesh
            // reappears; without an instance it is cleared.
            const uint32_t word = mesh_tag::with_flag(tag->get().v, mesh_tag::kInteriorFog, inst && group.interior_fogged_by(*inst));
            if (word != tag->get().v) tag->edit().v = word;
        }
    }
}

}  // namespace quarnel_world::model_mat
