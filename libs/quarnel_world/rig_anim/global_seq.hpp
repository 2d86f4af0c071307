// Joints driven by global sequences: loops on a clock of their own, whatever clip plays. The drive
// samples its channels every frame after pose evaluation, so a global-sequence channel wins over
// the clip for the same joint component.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/ecs/entity.hpp"
#include "quarnel_assets/model/skeleton.hpp"

namespace quarnel_world::rig_anim {

using quarnel_assets::model::GlobalBone;

// A joint of the RigPose on the drive's own entity, or a joint entity of its own.
struct SeqTarget {
    std::variant<uint16_t, engine::Entity> v;
};

struct GlobalSeqDrive {
    std::optional<double> started_at;  // clock value of the first frame the drive was seen
    std::optional<double> clock;       // when set, the clock the drive runs on
    std::vector<std::pair<SeqTarget, GlobalBone>> targets;
    bool paused = false;

    // Bones on joint entities (bones past the list are dropped); none without a target.
    static std::optional<GlobalSeqDrive> make(std::span<const GlobalBone> bones, std::span<const engine::Entity> joints);
    // Bones on the pose's joints (bones past the count are dropped); none without a target.
    static std::optional<GlobalSeqDrive> make_rig(std::span<const GlobalBone> bones, size_t joint_count);
};

// The loop time of a channel: t modulo max(length, 1 ms) in double precision, the remainder keeping
// the sign of t.
float loop_time(double t, float length);

namespace global_seq {
// apply_global_sequences in PostUpdate's PosePost set.
void plugin(engine::App& app);
}  // namespace global_seq

}  // namespace quarnel_world::rig_anim
