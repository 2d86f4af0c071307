/*
 * Points the shader paths in the engine's interface pipeline resource at the program's two gamma
 * variants and leaves the rest of that resource as it was.
 */
#include "quarnel_app/render2d/ui_gamma/node_shaders.hpp"

#include <string>

#include "engine/ecs/world.hpp"
#include "engine/ui/render.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"

namespace quarnel_app::ui_gamma {

void use_gamma_ui_shaders(engine::World& render_world) {
    auto* shaders = render_world.res_mut_untracked<engine::UiPipelineShaders>();
    if (!shaders) return;
    shaders->node.path = std::string(shaders::ui_node_gamma);
    shaders->slice.path = std::string(shaders::ui_slice_gamma);
}

}  // namespace quarnel_app::ui_gamma
