// The plug-ins of the model materials: the model render plug-in (material cache, parked materials,
// water side, per-part visibility, parking of hidden parts), the fades, the pre-fill twins, the
// straddle twins with their water-clip table, and the instance tints.
//
// Files of model_mat/:
//   plugin         the five plug-in functions below and the model render plug-in's systems
//   material       the one constructor of model materials, cached by draw facts
//   batch          the materials one batch needs over a part's life, built in one call
//   parked         parked materials: handles at once, values in the store once a part is in view
//   park           hidden parts losing their mesh after 30 frames, and getting it back
//   visibility     ModelVisSet: per-part visibility once a frame
//   vis_trace      the per-object visibility trace
//   water_side     far-side twins of translucent parts across a water surface
//   fade           fade components, curves and lookups
//   fade_systems   the fade plug-in's systems
//   zfill          depth pre-fill twins of partly transparent parts
//   straddle       straddle twins of translucent units crossing a water surface
//   water_clip     the per-slot waterline table and its upload to the render world
//   instance_tint  per-slot body tints and their upload to the render world
//   final_pass     which texture a view's last full-screen pass reads and writes
//
// Chain of systems, in order:
//   Update      band_instances → classify_water_side (WaterSideSet, after the fade chain) →
//               apply_model_visibility (ModelVisSet, after WmoPvsSet) → park_hidden_parts,
//               trace_model_visibility; scope_model_materials, evict_model_materials;
//               FadeChainSet: arm_appear_fade → apply_despawn_fade → apply_render_fade →
//               retire_unit_appear_fade
//   PostUpdate  realize_bound (before asset events and visibility propagation);
//               sync_zfill_twins (ZfillSet) → sync_straddle_twins; publish_model_alpha before
//               BillboardPlace
//   Extract     extract_water_clips, extract_instance_tints
//   Render      upload_water_clips, upload_instance_tints (PrepareResources)
#pragma once

#include "engine/ecs/label.hpp"

namespace engine {
class App;
}

namespace quarnel_world::model_mat {

inline const engine::SetLabel FadeChainSet = engine::declare_set("quarnel_world::model_mat::FadeChainSet");
inline const engine::SetLabel WaterSideSet = engine::declare_set("quarnel_world::model_mat::WaterSideSet");
inline const engine::SetLabel ZfillSet = engine::declare_set("quarnel_world::model_mat::ZfillSet");

void model_render_plugin(engine::App& app);
void model_fade_plugin(engine::App& app);
void zfill_plugin(engine::App& app);
void straddle_plugin(engine::App& app);
void instance_tint_plugin(engine::App& app);

}  // namespace quarnel_world::model_mat
