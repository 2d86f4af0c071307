// The glue screens draw through the engine's node interface; like every interface lane of this
// program they must write display-referred values for the gamma pass to decode once. At render
// start-up the program's node and nine-slice shaders take the place of the engine's, keeping the
// engine pipelines' vertex layout, flags and straight-alpha blending.
#pragma once

namespace engine {
class World;
}

namespace quarnel_app::ui_gamma {

// Render start-up: points the engine's interface-node and nine-slice pipelines at ui_node_gamma and
// ui_slice_gamma. Without the engine's node drawing there is nothing to swap.
void use_gamma_ui_shaders(engine::World& render_world);

}  // namespace quarnel_app::ui_gamma
