/*
 * Overwrites joint channels with loops that run on their own clock. A drive's targets are either
 * joints of the RigPose on the same entity, which are marked dirty for compose_rig_models, or
 * separate joint entities whose Transform is written directly. Being in PosePost puts this after
 * the clips and before composition.
 */
#include "quarnel_world/rig_anim/global_seq.hpp"

#include <cmath>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/rig_anim/compose.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace quarnel_world::rig_anim {

std::optional<GlobalSeqDrive> GlobalSeqDrive::make(std::span<const GlobalBone> bones,
                                                   std::span<const engine::Entity> joints) {
    GlobalSeqDrive d;
    for (const auto& b : bones)
        if (b.joint < joints.size()) d.targets.emplace_back(SeqTarget{joints[b.joint]}, b);
    if (d.targets.empty()) return std::nullopt;
    return d;
}

std::optional<GlobalSeqDrive> GlobalSeqDrive::make_rig(std::span<const GlobalBone> bones, size_t joint_count) {
    GlobalSeqDrive d;
    for (const auto& b : bones)
        if (b.joint < joint_count) d.targets.emplace_back(SeqTarget{b.joint}, b);
    if (d.targets.empty()) return std::nullopt;
    return d;
}

// For t = 7.5 and length 2 the result is 1.5. The remainder is taken in double and narrowed
// afterwards, so a long-running clock does not lose its fine steps; the lower bound keeps a zero
// length from producing NaN.
float loop_time(double t, float length) { return float(std::fmod(t, std::max(double(length), 0.001))); }

namespace {

// Channels loop separately, each by its own period, and a component without a channel keeps what
// the clip or rest pose left there.
void sample_into(const GlobalBone& bone, double t, engine::Transform& dst) {
    if (bone.translation) dst.translation = bone.translation->sample(loop_time(t, bone.translation->period));
    if (bone.rotation) dst.rotation = bone.rotation->sample(loop_time(t, bone.rotation->period));
    if (bone.scale) dst.scale = bone.scale->sample(loop_time(t, bone.scale->period));
}

}  // namespace

namespace global_seq {

namespace {
using namespace engine;

void apply_global_sequences(Res<FrameTime> time, Query<Entity, Mut<GlobalSeqDrive>, Opt<const AnimParked>> drives,
                            Query<Mut<Transform>> locals, Query<Mut<RigPose>> poses) {
    for (auto [e, drive, parked] : drives) {
        GlobalSeqDrive& d = drive.edit();
        const double now = d.clock ? *d.clock : time->elapsed_secs_f64();
        // Set before the parked and paused test, so the time spent waiting still counts: a drive
        // released after 3 s continues at t = 3, not at 0.
        if (!d.started_at) d.started_at = now;
        if (parked || d.paused) continue;
        const double t = now - *d.started_at;
        for (const auto& [target, bone] : d.targets) {
            if (const auto* j = std::get_if<uint16_t>(&target.v)) {
                auto p = poses.get(e);
                if (!p) continue;
                RigPose& pose = std::get<0>(*p).edit();
                // Without this mark compose_rig_models would skip the rig when no clip has touched
                // it, and the new locals would not reach the joint matrices.
                pose.dirty = true;
                if (*j >= pose.joint_count()) continue;
                sample_into(bone, t, pose.locals[*j]);
            } else {
                auto l = locals.get(std::get<Entity>(target.v));
                if (!l) continue;
                sample_into(bone, t, std::get<0>(*l).edit());
            }
        }
    }
}
}  // namespace

void plugin(engine::App& app) {
    using namespace engine;
    app.add_systems(
        PostUpdate,
        system<&apply_global_sequences>()
            .in_set(compose::PosePost));
}

}  // namespace global_seq

}  // namespace quarnel_world::rig_anim
