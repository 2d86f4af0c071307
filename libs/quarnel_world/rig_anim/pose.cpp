/*
 * Samples the playing clips into the local transforms of rig poses and composes those into
 * model-space joint matrices. evaluate_rig_poses gathers one job per rig, spreads the jobs over
 * the compute pool and marks the poses that were written once the workers are done. evaluate_pose
 * changes locals and sets dirty but leaves the matrices alone; compose has to run afterwards
 * before anchors or posed_point show the new pose.
 */
#include "quarnel_world/rig_anim/pose.hpp"

#include <algorithm>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/task_pool.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_world/billboard.hpp"

namespace quarnel_world::rig_anim {

namespace {
glm::mat4 local_matrix(const engine::Transform& t) { return t.matrix(); }
}  // namespace

engine::Transform decompose(const glm::mat4& m) { return engine::GlobalTransform{m}.compute_transform(); }

// The per-joint arrays run in parallel by joint index and must keep equal lengths, since compose
// indexes them together. The pose is composed once here, so anchors and posed points work from the
// rest pose before any clip has played.
RigPose RigPose::make(engine::Entity host, std::span<const ModelJoint> joints) {
    RigPose p;
    p.host = host;
    const size_t n = joints.size();
    p.locals.resize(n);
    p.joint_matrices.assign(n, glm::mat4(1.0f));
    p.parents.reserve(n);
    p.billboards.reserve(n);
    p.parent_arms.reserve(n);
    p.rest_offsets.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const auto& j = joints[i];
        p.locals[i].translation = j.rest_translation;
        p.parents.push_back(j.parent);
        p.billboards.push_back(j.billboard);
        p.parent_arms.push_back(j.parent_arm);
        p.rest_offsets.push_back(j.rest_translation);
        p.has_billboards |= j.billboard.has_value();
        p.has_special_joints |= j.billboard.has_value() || j.parent_arm.has_value();
    }
    p.dirty = true;
    p.compose();
    return p;
}

void RigPose::compose() {
    const glm::mat4 identity(1.0f);
    // Goes in index order, because a child reads the matrix its parent received earlier in this
    // same loop. A joint without a valid parent starts from the identity, that is from model
    // space.
    for (size_t i = 0; i < locals.size(); ++i) {
        glm::mat4 P = valid_parent(i) ? joint_matrices[size_t(parents[i])] : identity;
        if (parent_arms[i]) P = billboard::parent_arm_matrix(*parent_arms[i], P, identity, rest_offsets[i]);
        joint_matrices[i] = billboard::affine_mul(P, local_matrix(locals[i]));
    }
}

// Returns the joint's existing anchor if there is one, so repeated calls share an entity. A new
// one starts at the joint's last composed place and is listed in anchors, where compose_rig_models
// finds it to keep it moving.
std::optional<engine::Entity> RigPose::anchor_for(engine::Commands& cmds, engine::Entity rig, uint16_t joint) {
    for (const auto& [j, e] : anchors)
        if (j == joint) return e;
    if (joint >= joint_count()) return std::nullopt;
    auto ec = cmds.spawn(decompose(joint_matrices[joint]), engine::Visibility::Inherited, RigAnchor{rig, joint});
    ec.remove<engine::ViewVisibility>();
    engine::set_parent(ec, host);
    anchors.emplace_back(joint, ec.id());
    return ec.id();
}

// Goes from joint space through the last composed matrix to model space, then through the host to
// the world; locals changed since that compose are not seen.
std::optional<glm::vec3> RigPose::posed_point(const engine::GlobalTransform& host_global, uint16_t joint,
                                              glm::vec3 point) const {
    if (joint >= joint_count()) return std::nullopt;
    return host_global.transform_point(glm::vec3(joint_matrices[joint] * glm::vec4(point, 1.0f)));
}

// Parent arms stay, so the special flag is worked out again from them and not simply cleared.
RigPose RigPose::without_camera_billboards() && {
    for (auto& b : billboards) b.reset();
    has_billboards = false;
    has_special_joints = std::any_of(parent_arms.begin(), parent_arms.end(), [](const auto& a) { return a.has_value(); });
    return std::move(*this);
}

namespace {

// A running weighted mean with separate weights for translation, rotation and scale, so a clip
// lacking one channel does not dilute the others. Value 0 at weight 1 followed by 10 at weight 3
// uses c = 3/4 and gives 7.5. The weights therefore need not add up to 1.
struct Accum {
    glm::vec3 t{0}, s{1};
    glm::quat r{1, 0, 0, 0};
    float wt = 0, wr = 0, ws = 0;
    bool has_t = false, has_r = false, has_s = false;

    void add(const quarnel_assets::model::pose::PoseBone& b, float time, float w) {
        if (auto v = b.translation.sample(time)) {
            if (!has_t) {
                t = *v, wt = w, has_t = true;
            } else {
                wt += w;
                const float c = w / wt;
                t = t * (1 - c) + *v * c;
            }
        }
        if (auto v = b.scale.sample(time)) {
            if (!has_s) {
                s = *v, ws = w, has_s = true;
            } else {
                ws += w;
                const float c = w / ws;
                s = s * (1 - c) + *v * c;
            }
        }
        if (auto q = b.rotation.sample(time)) {
            if (!has_r) {
                r = *q, wr = w, has_r = true;
            } else {
                wr += w;
                r = engine::slerp_shortest(r, *q, w / wr);
            }
        }
    }
};

}  // namespace

// Returns false, with the pose untouched, when no playing clip can contribute. The active list
// belongs to the caller and is cleared here, so its memory can be reused from rig to rig.
bool evaluate_pose(const engine::AnimationPlayer& player, const quarnel_assets::model::pose::PoseSource& src,
                   RigPose& pose, std::vector<Active>& active) {
    active.clear();
    for (const auto& [node, a] : player.playing_animations()) {
        // Two zero weights meeting on one joint would make Accum divide 0 by 0.
        if (a.weight == 0.0f) continue;
        if (node >= src.nodes.size() || !src.nodes[node] || src.nodes[node]->clip >= src.clips.size()) continue;
        active.push_back({node, src.nodes[node]->clip, src.nodes[node]->mask, 0, a.weight, a.seek_time});
    }
    if (active.empty()) return false;
    // A chain of slerps depends on its order, so sorting by node makes the blend independent of
    // the order in which the player lists its animations.
    std::sort(active.begin(), active.end(), [](const Active& x, const Active& y) { return x.node < y.node; });
    pose.dirty = true;
    const size_t joints = pose.joint_count();
    // A lone clip needs no blending and its weight is not used: at 0.3 it still applies in full,
    // just as Accum would give for a single contribution. Components it does not sample keep their
    // previous local value.
    if (active.size() == 1) {
        const auto& e = active[0];
        for (const auto& b : src.clips[e.clip].bones) {
            if (!src.joint_plays(b.bone, e.mask) || b.bone >= joints) continue;
            auto& l = pose.locals[b.bone];
            if (auto v = b.translation.sample(e.time)) l.translation = *v;
            if (auto v = b.rotation.sample(e.time)) l.rotation = *v;
            if (auto v = b.scale.sample(e.time)) l.scale = *v;
        }
        return true;
    }
    // Merges the bone lists by joint: the lowest joint under any cursor is handled in each round.
    // Lists 0, 2 and 1, 2 give rounds 0, 1 and 2, the last blending both clips. The lists must
    // ascend by bone, or two clips' entries for one joint could fall into different rounds and
    // overwrite instead of blend.
    for (;;) {
        uint32_t J = UINT32_MAX;
        for (const auto& e : active) {
            const auto& bones = src.clips[e.clip].bones;
            if (e.cursor < bones.size()) J = std::min<uint32_t>(J, bones[e.cursor].bone);
        }
        if (J == UINT32_MAX) break;
        Accum acc;
        for (auto& e : active) {
            const auto& bones = src.clips[e.clip].bones;
            if (e.cursor >= bones.size() || bones[e.cursor].bone != J) continue;
            // The cursor moves on before the mask test; a masked entry left in place would be
            // picked as the lowest joint again and the loop would not end.
            const auto& b = bones[e.cursor++];
            if (!src.joint_plays(J, e.mask)) continue;
            acc.add(b, e.time, e.weight);
        }
        if (J < joints) {
            auto& l = pose.locals[J];
            if (acc.has_t) l.translation = acc.t;
            if (acc.has_r) l.rotation = acc.r;
            if (acc.has_s) l.scale = acc.s;
        }
    }
    return true;
}

namespace pose {

namespace {

// Borrows its pointers from the query, so a job must not outlive the system run that made it.
struct Job {
    const engine::AnimationPlayer* player;
    const quarnel_assets::model::pose::PoseSource* source;
    RigPose* pose;
    bool written = false;
};

void run_jobs(std::span<Job> jobs) {
    // One list per worker thread, reused across rigs and frames.
    static thread_local std::vector<Active> scratch;
    for (auto& j : jobs) j.written = evaluate_pose(*j.player, *j.source, *j.pose, scratch);
}

using namespace engine;

void evaluate_rig_poses(Option<ResMut<TaskPools>> pools,
                        Query<const AnimationPlayer&, const quarnel_assets::model::anims::ModelAnimations&, Mut<RigPose>,
                              Without<AnimParked>>
                            q) {
    std::vector<Job> jobs;
    std::vector<Mut<RigPose>> marks;
    for (auto [player, anims, rig] : q) {
        if (!anims.pose || player.playing_animations().empty()) continue;
        // Taken without a change mark, because it is not yet known whether evaluation will write
        // anything.
        jobs.push_back({&player, anims.pose.get(), &rig.bypass_change_detection()});
        marks.push_back(rig);
    }
    // Each rig is visited by exactly one task; players and clips are only read.
    // The pools are used, not changed: no change mark.
    TaskPool* compute = pools ? &(*pools).bypass_change_detection().compute : nullptr;
    const size_t threads = compute ? compute->threads() : 1;
    if (threads < 2 || jobs.size() < 2) {
        run_jobs(jobs);
    } else {
        const size_t batches = std::min(jobs.size(), threads * 4);
        // Rounded up so that no job is left over: 100 jobs on 4 threads aim at 16 batches of 7,
        // which makes 15 tasks, the last with 2 jobs.
        const size_t per = (jobs.size() + batches - 1) / batches;
        std::vector<Task<void>> tasks;
        for (size_t at = 0; at < jobs.size(); at += per) {
            std::span<Job> part(jobs.data() + at, std::min(per, jobs.size() - at));
            tasks.push_back(compute->spawn([part] { run_jobs(part); }));
        }
        // The tasks hold spans into the local jobs vector, so they must finish before it goes away
        // and before the written flags are read.
        for (auto& t : tasks) t.wait();
    }
    for (size_t i = 0; i < jobs.size(); ++i)
        if (jobs[i].written) marks[i].edit();  // marks the pose changed
}
}  // namespace

void plugin(engine::App& app) {
    using namespace engine;
    // Running after the players advance means the seek times sampled are those of the current
    // frame.
    app.add_systems(
        PostUpdate,
        system<&evaluate_rig_poses>()
            .in_set(labels::Animation)
            .after(anim_labels::AdvanceAnimations)
            .before(labels::TransformPropagate));
}

}  // namespace pose

}  // namespace quarnel_world::rig_anim
