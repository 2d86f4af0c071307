// The world pass of pose rigs: joint world matrices from the host's world transform, billboards and
// parent-inheritance flags in world space, palette rows, and the hand placement of the anchors of
// special joints (propagation has already run when this pass does).
#include <chrono>
#include <set>

#include <fmt/format.h>

#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_world/rig_anim/compose_scratch.hpp"
#include "quarnel_world/rig_anim/world_pass.hpp"
#include "quarnel_world/rig_cost.hpp"
#include "quarnel_world/rig_rider.hpp"

namespace quarnel_world::rig_anim {

using rig_palette::RigPalettes;
using rig_palette::RigSkin;

// Joints are visited in index order. valid_parent accepts only a parent index below the joint's
// own, so worlds[parent] is already filled; other joints hang from root. The results are in
// whatever space root is in.
void RigWorldScratch::compose(const RigPose& pose, const glm::mat4& root,
                              const std::optional<billboard::CameraBasis>& cam) {
    const size_t n = pose.joint_count();
    worlds.clear();
    special.assign(n, false);
    for (size_t i = 0; i < n; ++i) {
        const bool has_parent = pose.valid_parent(i);
        glm::mat4 P = has_parent ? worlds[size_t(pose.parents[i])] : root;
        if (pose.parent_arms[i]) {
            special[i] = true;
            P = billboard::parent_arm_matrix(*pose.parent_arms[i], P, root, pose.rest_offsets[i]);
        }
        glm::mat4 W = billboard::affine_mul(P, pose.locals[i].matrix());
        if (cam && pose.billboards[i]) {
            W = billboard::face_camera(W, *pose.billboards[i], *cam);
            special[i] = true;
        } else if (!special[i] && has_parent) {
            // A plain joint takes over its parent's mark. If joint 2 is turned to the camera and
            // joint 3 is its child, both matrices now depend on the camera, so anchors on either
            // need placing by hand.
            special[i] = special[size_t(pose.parents[i])];
        }
        worlds.push_back(W);
    }
}

// Writes one rig's rows outside the refresh loop, with a scratch of its own. No camera is passed,
// so billboarded joints keep their composed rotation. The same origin must go to rebase_global and
// write_rig_worlds, because the rows are stored relative to it.
void seed_rig_rows(const RigPose& pose, const engine::GlobalTransform& host, const RigSkin& skin,
                   std::span<const glm::mat4> inverse_bind, RigPalettes& pal) {
    const glm::vec3 origin = rig_palette::rebase_origin(host.translation());
    RigWorldScratch s;
    s.compose(pose, rig_palette::rebase_global(host.m, origin), std::nullopt);
    pal.write_rig_worlds(skin, s.worlds, inverse_bind, origin);
}

namespace {

struct Frame {
    engine::World& w;
    std::optional<billboard::CameraBasis> cam;
    std::set<engine::Entity> owners;
    RigWorldScratch& scratch;
};

// Null when the host is dead, is itself a world camera or lacks a transform. The pointer leads
// into the component, so finalise reads it before writing any global transform.
const glm::mat4* host_world(engine::World& w, engine::Entity host) {
    if (!w.alive(host) || w.has<view::WorldCamera>(host) || !w.has<engine::Transform>(host)) return nullptr;
    const auto* g = w.get<engine::GlobalTransform>(host);
    return g ? &g->m : nullptr;
}

// Places `e` under `parent_world` and everything below it, stopping at billboard-rig owners.
void place_subtree(Frame& f, std::vector<std::pair<engine::Entity, glm::mat4>>& stack,
                   std::vector<engine::Entity>& framed) {
    // Works depth first; each stack entry carries its parent's finished world matrix. This repeats
    // what propagation did earlier in the frame, which used the parent's old matrix.
    auto& w = f.w;
    while (!stack.empty()) {
        auto [e, G] = stack.back();
        stack.pop_back();
        // Recorded before the transform check, so the carried rig is noted even if this entity
        // cannot be placed. Lacking either transform also ends the descent here.
        if (const auto* rf = w.get<RigFrame>(e)) framed.push_back(rf->rig);
        const auto* local = w.get<engine::Transform>(e);
        if (!local || !w.has<engine::GlobalTransform>(e)) continue;
        const glm::mat4 W = G * local->matrix();
        w.get_mut<engine::GlobalTransform>(e)->m = W;
        if (const auto* kids = w.get<engine::Children>(e))
            for (auto c : *kids)
                if (!f.owners.contains(c)) stack.emplace_back(c, W);
    }
}

// Finalises one rig; false when its skin's bind poses are not loaded yet (its rows are owed).
bool finalise(Frame& f, RigPose& pose, const RigSkin* skin, bool force, std::vector<engine::Entity>& framed) {
    auto& w = f.w;
    // Without a skin there are no rows to write, and without special joints the anchors are
    // already right from propagation, so only a forced call has work left.
    if (!skin && !force && !pose.has_special_joints) return true;
    const glm::mat4* host = host_world(w, pose.host);
    if (!host) return true;
    const glm::vec3 origin = rig_palette::rebase_origin(glm::vec3((*host)[3]));
    f.scratch.compose(pose, rig_palette::rebase_global(*host, origin), f.cam);
    bool written = true;
    if (skin) {
        const auto* ibps = w.res<engine::Assets<engine::SkinnedMeshInverseBindposes>>();
        const auto* ibp = ibps ? ibps->get(skin->inverse_bindposes) : nullptr;
        if (ibp) {
            if (auto* pal = w.res_mut<RigPalettes>()) pal->write_rig_worlds(*skin, f.scratch.worlds, ibp->matrices, origin);
        } else {
            written = false;
        }
    }
    if (force || pose.has_special_joints) {
        std::vector<std::pair<engine::Entity, glm::mat4>> stack;
        for (const auto& [joint, e] : pose.anchors) {
            // An unforced pass places only the anchors of special joints. A forced one places them
            // all, because the rig's carrier was moved after propagation ran.
            if (joint >= f.scratch.worlds.size() || !(force || f.scratch.special[joint])) continue;
            glm::mat4 A = f.scratch.worlds[joint];
            // The scratch matrices are relative to origin, so it is added back: with the host at x
            // = 5000, a joint 2 units along reads 2 in worlds and 5002 here.
            A[3] += glm::vec4(origin, 0.0f);
            if (!w.alive(e)) continue;
            if (w.has<engine::Transform>(e) && w.has<engine::GlobalTransform>(e)) w.get_mut<engine::GlobalTransform>(e)->m = A;
            if (const auto* kids = w.get<engine::Children>(e))
                for (auto c : *kids)
                    if (!f.owners.contains(c)) stack.emplace_back(c, A);
            place_subtree(f, stack, framed);
        }
    }
    return written;
}

}  // namespace

void finalize_rig_worlds(engine::World& w, RigWorldScratch& scratch) {
    std::optional<billboard::CameraBasis> cam;
    {
        auto q = w.query<const engine::GlobalTransform&, engine::With<view::WorldCamera>>();
        if (auto one = q.single()) cam = billboard::CameraBasis::from(std::get<0>(*one).m);
    }
    std::vector<engine::Entity> refreshed;
    {
        auto moved = w.query<engine::Entity, engine::Changed<engine::GlobalTransform>>();
        for (auto [e, pose, parked] : w.query<engine::Entity, const RigPose&, engine::Opt<const AnimParked>>()) {
            if (parked) continue;
            const bool host_moved = host_world(w, pose.host) && moved.contains(pose.host);
            // A rig with billboards is refreshed on each pass, since the camera may have turned
            // while pose and host stood still.
            if (pose.dirty || host_moved || pose.has_billboards) refreshed.push_back(e);
        }
    }
    if (refreshed.empty()) return;
    const auto t0 = std::chrono::steady_clock::now();
    Frame f{w, cam, {}, scratch};
    for (auto [rig] : w.query<const billboard::BillboardJointRig&>()) f.owners.insert(rig.owner);

    // Riders count as having no skin here, so this pass writes no rows for them and only places
    // their anchors.
    auto skin_of = [&](engine::Entity e) -> const RigSkin* {
        return w.has<rig_rider::RigRider>(e) ? nullptr : w.get<RigSkin>(e);
    };
    std::vector<engine::Entity> framed;
    for (auto e : refreshed) {
        auto* pose = w.get_mut<RigPose>(e);
        if (!pose) continue;
        // A skin whose bind poses are still loading keeps the rig dirty, so its rows are written
        // as soon as they can be instead of waiting for the rig to move: a rig that never moves
        // (a still prop) would otherwise stay collapsed on its zero rows for good.
        const bool done = finalise(f, *pose, skin_of(e), false, framed);
        pose->dirty = !done;
    }
    if (!framed.empty()) {
        // The set drops duplicates, and the walk below keeps only entities that have a RigPose, so
        // the later get_mut finds one.
        std::set<engine::Entity> wanted(framed.begin(), framed.end());
        std::vector<engine::Entity> ignored;
        std::vector<engine::Entity> order;
        for (auto [e, pose] : w.query<engine::Entity, const RigPose&>())
            if (wanted.contains(e)) order.push_back(e);
        for (auto e : order) {
            auto* pose = w.get_mut<RigPose>(e);
            // Frames met in this round go to ignored, so carrying is followed for one level only
            // and the pass cannot loop.
            const bool done = finalise(f, *pose, skin_of(e), true, ignored);
            pose->dirty = !done;
        }
    }
    if (rig_palette::rig_cost_enabled())
        fmt::print(stderr, "{}",
                   rig_cost::finalize_line(refreshed.size(),
                                           std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count()));
}

}  // namespace quarnel_world::rig_anim
