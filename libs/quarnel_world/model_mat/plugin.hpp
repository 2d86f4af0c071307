// The plug-ins of the model materials: the model render plug-in (material cache, parked materials,
// water side, per-part visibility, parking of hidden parts), the fades, the pre-fill twins, the
// straddle twins with their water-clip table, and the instance tints.
#pragma once

#include "engine/ecs/label.hpp"

namespace engine {
class App;
}

namespace quarnel_world::model_mat {

inline constexpr engine::SetLabel FadeChainSet{"quarnel_world::model_mat::FadeChainSet"};
inline constexpr engine::SetLabel WaterSideSet{"quarnel_world::model_mat::WaterSideSet"};
inline constexpr engine::SetLabel ZfillSet{"quarnel_world::model_mat::ZfillSet"};

void model_render_plugin(engine::App& app);
void model_fade_plugin(engine::App& app);
void zfill_plugin(engine::App& app);
void straddle_plugin(engine::App& app);
void instance_tint_plugin(engine::App& app);

}  // namespace quarnel_world::model_mat
