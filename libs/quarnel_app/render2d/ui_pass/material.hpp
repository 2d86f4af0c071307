// The interface quad material: the one 2-D mesh material every interface batch is drawn with. Each
// drawing mode is a uniform of the material, so batches differ only in their bind groups.
// Drawn through the engine's 2-D material plug-in: blended in the transparent 2-D phase with a
// premultiplied-alpha blend; the batch tint is the per-instance mesh tag.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/assets/handle.hpp"
#include "engine/render/image.hpp"

namespace engine::gpu {
struct PipelineDesc;
struct VertexLayout;
}  // namespace engine::gpu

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

    // The engine's 2-D material interface.
    static std::string shader();
    std::vector<uint8_t> uniform() const;  // the shader's std140 block
    // The quad texture on unit 0; the mask on unit 1 (the quad texture stands in when there is none,
    // so that unit is never left unbound; the shader samples it only when the mask is on).
    std::vector<std::pair<uint32_t, engine::Handle<engine::Image>>> textures() const;
    static void specialize(engine::gpu::PipelineDesc& desc, const engine::gpu::VertexLayout& layout);
};

}  // namespace quarnel_app::ui_pass
