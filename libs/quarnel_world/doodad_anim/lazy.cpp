/*
 * Moves animated props between a plain rest mesh and a skinned mesh backed by palette rows.
 * Promotion and demotion share one helper that rewrites the mesh handle and tag slot of the parts
 * at once, while adding or removing the host's RigSkin waits for the command queue. Both
 * directions depend on the RigPalettes resource and do nothing without it.
 */
#include "quarnel_world/doodad_anim/lazy.hpp"

#include <algorithm>
#include <cmath>

#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/doodad_anim/mod.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/rig_anim/compose_scratch.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_world::doodad_anim {

using rig_palette::RigPalettes;
using rig_palette::RigSkin;

namespace {

void switch_parts(engine::World& w, const LazyRig& lazy, bool skinned, uint16_t slot) {
    for (auto part : lazy.twins) {
        // A twin may have despawned or lost a component since the list was built, so each is
        // checked on its own and a skipped one does not hold back the rest.
        if (!w.alive(part)) continue;
        const auto* twin = w.get<SkinnedTwin>(part);
        if (!twin || !w.has<engine::Mesh3d>(part) || !w.has<engine::MeshTag>(part)) continue;
        const auto mesh = skinned ? twin->skinned : twin->rest;
        w.get_mut<engine::Mesh3d>(part)->h = mesh;
        auto* tag = w.get_mut<engine::MeshTag>(part);
        tag->v = mesh_tag::with_rig_slot(tag->v, skinned ? slot : 0);
    }
}

}  // namespace

bool promote_lazy_rig(engine::World& w, engine::Commands& cmds, engine::Entity host) {
    auto* pal = w.res_mut_untracked<RigPalettes>();
    const auto* lazy = w.get<LazyRig>(host);
    if (!pal || !lazy) return false;
    // Allocation precedes every change to the parts, so a refusal leaves the prop on its rest
    // mesh. Until the queued insert runs the host has no RigSkin, and a second call for it would
    // allocate again.
    auto skin = RigSkin::allocate_inner(*pal, lazy->bones, {}, lazy->inverse_bindposes);
    if (!skin) return false;
    const auto* ibps = w.res<engine::Assets<engine::SkinnedMeshInverseBindposes>>();
    const auto* ibp = ibps ? ibps->get(lazy->inverse_bindposes) : nullptr;
    if (const auto* pose = w.get<rig_anim::RigPose>(host); pose && ibp) {
        const auto* g = w.get<engine::GlobalTransform>(host);
        rig_anim::seed_rig_rows(*pose, g ? *g : engine::GlobalTransform{}, *skin, ibp->matrices, *pal);
    }
    switch_parts(w, *lazy, true, skin->slot);
    cmds.queue([host, s = *skin](engine::World& w) {
        if (w.alive(host)) {
            w.insert(host, s);
        } else if (auto* p = w.res_mut<RigPalettes>()) {
            p->free(s.slot);
        }
    });
    return true;
}

void reap_parked_rigs(engine::World& w, engine::Commands& cmds, double now) {
    const auto* pal = w.res<RigPalettes>();
    if (!pal || pal->available_slots() >= 256) return;
    struct Candidate {
        engine::Entity host;
        float slept_at;
    };
    std::vector<Candidate> sleepers;
    for (auto [e, host, lazy, skin] :
         w.query<engine::Entity, const DoodadAnimHost&, const LazyRig&, const RigSkin&>()) {
        // At now = 10 a host asleep since 8 qualifies, one asleep since 8.5 does not.
        if (!host.awake && now - double(host.slept_at) >= 2.0) sleepers.push_back({e, host.slept_at});
    }
    std::stable_sort(sleepers.begin(), sleepers.end(), [](const Candidate& a, const Candidate& b) {
        return std::isless(a.slept_at, b.slept_at) || (!std::isnan(a.slept_at) && std::isnan(b.slept_at));
    });
    // With 100 sleepers the 64 earliest go now; the other 36 wait for a later call.
    if (sleepers.size() > 64) sleepers.resize(64);
    for (const auto& c : sleepers) {
        switch_parts(w, *w.get<LazyRig>(c.host), false, 0);
        cmds.queue([h = c.host](engine::World& w) {  // demote_lazy_rig
            if (w.alive(h)) w.remove<RigSkin>(h);
        });
    }
}

}  // namespace quarnel_world::doodad_anim
