// The plug-ins of the model materials: the model render plug-in (material cache, parked materials,
// water side, per-part visibility, parking of hidden parts), the fades, the pre-fill twins, the
// straddle twins with their water-clip table, and the instance tints.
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
