// The interface quad material: the one 2-D mesh material every interface batch is drawn with. Each
// drawing mode is a uniform of the material, so batches differ only in their bind groups.
// (The fields only, as the mesh builder fills them; the shader and the render side come with the
// material's own plug-in.)
#pragma once

#include <cstdint>
#include <optional>

#include <glm/vec4.hpp>

#include "engine/assets/handle.hpp"
#include "engine/render/image.hpp"

namespace quarnel_app::ui_pass {

struct UiQuadMaterial {
    std::optional<engine::Handle<engine::Image>> quad_texture;
    std::optional<engine::Handle<engine::Image>> mask_texture;
    uint32_t additive = 0;
    uint32_t circular = 0;
    glm::vec4 mask_rect{0, 0, -1, -1};  // physical pixels; max x <= min x disables the mask
    uint32_t desaturate = 0;
    uint32_t premultiplied = 0;
    float alpha_ref = 0;  // 0 or less disables the test
    uint32_t gamma_texel = 0;
    glm::vec4 uv_clamp{1, 1, 0, 0};  // an axis whose min exceeds its max is not clamped
};

}  // namespace quarnel_app::ui_pass
