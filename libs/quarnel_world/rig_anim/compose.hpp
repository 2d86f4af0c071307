// Model-space composition of rig poses (joint matrices and anchor local transforms), the set
// PosePost between pose evaluation and composition, and the rig animation plug-in that puts the
// rig work in its place in PostUpdate:
//   animation set (players advance → evaluate_rig_poses) → PosePost (global sequences) →
//   compose_rig_models → transform propagation → BillboardPlace (world pass) → palettes →
//   visibility.
//
// Files of rig_anim/:
//   pose             RigPose and pose evaluation from the playing clips (evaluate_rig_poses)
//   global_seq       joints driven by global sequences (apply_global_sequences, in PosePost)
//   compose          composition, PosePost and the plug-in (compose_rig_models)
//   compose_scratch  the scratch of one rig's world matrices and the immediate palette write
//   world_pass       finalize_rig_worlds, the world pass in BillboardPlace
//
// Chain of systems, in order (PostUpdate):
//   evaluate_rig_poses (animation set) → apply_global_sequences (PosePost) → compose_rig_models →
//   transform propagation
#pragma once

#include "engine/app/plugin.hpp"
#include "engine/ecs/label.hpp"

namespace quarnel_world::rig_anim {

namespace compose {
inline const engine::SetLabel PosePost = engine::declare_set("PosePost");
// Configures PosePost after the animation set and before propagation, and adds compose_rig_models
// after PosePost.
void plugin(engine::App& app);
}  // namespace compose

// Global sequences, pose evaluation and composition, in this order.
void plugin(engine::App& app);

}  // namespace quarnel_world::rig_anim
