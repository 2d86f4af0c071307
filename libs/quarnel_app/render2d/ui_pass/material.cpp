/*
 * Turns a material's fields into what a draw needs: uniform bytes, the texture for each unit and
 * the blend state. The bytes come from a block struct filled in declaration order and copied
 * whole, so its member order must match the shader's. The drawing modes travel as numbers in that
 * block, while the first colour target gets the same blend whatever the material holds.
 */
#include "quarnel_app/render2d/ui_pass/material.hpp"

#include <cstring>

#include "engine/render/gpu/pipeline.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"

namespace quarnel_app::ui_pass {

namespace material_detail {

// The std140 block UiQuad of the shader: two vec4 then six 4-byte scalars, padded to 64 bytes.
struct UiQuadBlock {
    glm::vec4 mask_rect;
    glm::vec4 uv_clamp;
    uint32_t additive, circular, desaturate, premultiplied;
    float alpha_ref;
    uint32_t gamma_texel;
    // The vectors take 32 bytes and the scalars 24, which makes 56; these two words bring the
    // block to 64.
    uint32_t pad[2];
};
static_assert(sizeof(UiQuadBlock) == 64);

}  // namespace material_detail

std::string UiQuadMaterial::shader() { return std::string(shaders::ui_quad); }

std::vector<uint8_t> UiQuadMaterial::uniform() const {
    const material_detail::UiQuadBlock block{mask_rect, uv_clamp, additive, circular, desaturate, premultiplied, alpha_ref, gamma_texel, {0, 0}};
    std::vector<uint8_t> bytes(sizeof block);
    std::memcpy(bytes.data(), &block, sizeof block);
    return bytes;
}

std::vector<std::pair<uint32_t, engine::Handle<engine::Image>>> UiQuadMaterial::textures() const {
    std::vector<std::pair<uint32_t, engine::Handle<engine::Image>>> out;
    if (quad_texture) out.emplace_back(0, *quad_texture);
    // With neither texture set the list stays empty.
    if (mask_texture) out.emplace_back(1, *mask_texture);
    else if (quad_texture) out.emplace_back(1, *quad_texture);
    return out;
}

void UiQuadMaterial::specialize(engine::gpu::PipelineDesc& desc, const engine::gpu::VertexLayout&) {
    using F = engine::gpu::Factor;
    const engine::gpu::Blend premultiplied_blend{{F::One, F::OneMinusSrcAlpha}, {F::One, F::OneMinusSrcAlpha}};
    if (!desc.targets.empty()) desc.targets[0].blend = premultiplied_blend;
}

}  // namespace quarnel_app::ui_pass
