#include "quarnel_app/game/skarrow/fill.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/gpu/pipeline.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"

namespace quarnel_app::skarrow::fill {

namespace detail {

// The interface-material stage binds a material's block at group 1 binding 2; both programs read
// theirs at GL uniform binding 5, clear of the view's and the globals'.
constexpr std::uint32_t BLOCK_GL_BINDING = 5;

float decode(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((std::max(c, 0.0f) + 0.055f) / 1.055f, 2.4f); }

void remap_block(engine::gpu::PipelineDesc& desc) {
    desc.bindings.push_back(engine::gpu::BindingRemap{1, 2, BLOCK_GL_BINDING});
}

}  // namespace detail

glm::vec4 Colour::to_linear() const {
    if (!encoded) return value;
    return {detail::decode(value.r), detail::decode(value.g), detail::decode(value.b), value.a};
}

FillMaterial FillMaterial::radial(Colour centre, Colour edge) {
    FillMaterial m;
    m.a = centre.to_linear();
    m.c = edge.to_linear();
    m.shape = glm::vec4(0.0f, 1.0f, 0.5f, 0.0f);
    return m;
}

FillMaterial FillMaterial::vertical(Colour top, Colour middle, float middle_stop, Colour bottom, float corner_radius) {
    FillMaterial m;
    m.a = top.to_linear();
    m.b = middle.to_linear();
    m.c = bottom.to_linear();
    m.shape = glm::vec4(corner_radius, 0.0f, middle_stop, 0.0f);
    return m;
}

FillMaterial FillMaterial::with_glow(FillMaterial material, Colour light, float u, float v, float rx, float ry) {
    material.glow = light.to_linear();
    material.glow_at = glm::vec4(u, v, rx, ry);
    return material;
}

std::string FillMaterial::fragment() { return std::string(shaders::skarrow_fill); }

std::vector<std::uint8_t> FillMaterial::uniform() const {
    const glm::vec4 block[] = {a, b, c, glow, glow_at, shape};
    static_assert(sizeof block == FILL_UNIFORM_SIZE);
    std::vector<std::uint8_t> bytes(sizeof block);
    std::memcpy(bytes.data(), block, sizeof block);
    return bytes;
}

void FillMaterial::specialize(engine::gpu::PipelineDesc& desc) { detail::remap_block(desc); }

}  // namespace quarnel_app::skarrow::fill

namespace quarnel_app::skarrow::hud {

std::string SweepUiMaterial::fragment() { return std::string(shaders::ui_sweep); }

// The block holds the one float; std140 rounds a block up to 16 bytes, so the rest is zero padding
// and the bound range always covers what the program declares.
std::vector<std::uint8_t> SweepUiMaterial::uniform() const {
    std::vector<std::uint8_t> bytes(16, 0);
    std::memcpy(bytes.data(), &sweep, sizeof sweep);
    return bytes;
}

void SweepUiMaterial::specialize(engine::gpu::PipelineDesc& desc) { fill::detail::remap_block(desc); }

}  // namespace quarnel_app::skarrow::hud
