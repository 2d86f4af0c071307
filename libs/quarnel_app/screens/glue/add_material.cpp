#include "quarnel_app/screens/glue/add_material.hpp"

#include <cstring>

#include "engine/render/gpu/pipeline.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"

namespace quarnel_app::glue::add_material {

namespace {

// The rectangle block (group 1 binding 2) sits at GL uniform binding 5 in ui_add.glsl, clear of
// the view's; the texture and its sampler share unit 0.
constexpr uint32_t kRectGlBinding = 5;

}  // namespace

std::string AddUiMaterial::fragment() { return std::string(shaders::ui_add); }

std::vector<uint8_t> AddUiMaterial::uniform() const {
    std::vector<uint8_t> bytes(sizeof rect);
    std::memcpy(bytes.data(), &rect, sizeof rect);
    return bytes;
}

std::vector<std::pair<uint32_t, engine::Handle<engine::Image>>> AddUiMaterial::textures() const {
    return {{0, texture}};
}

void AddUiMaterial::specialize(engine::gpu::PipelineDesc& desc) {
    desc.bindings.push_back(engine::gpu::BindingRemap{1, 2, kRectGlBinding});
    if (desc.fs.path.empty() || desc.targets.empty()) return;
    engine::gpu::Blend add;
    add.color = {engine::gpu::Factor::SrcAlpha, engine::gpu::Factor::One, engine::gpu::BlendOp::Add};
    add.alpha = {engine::gpu::Factor::Zero, engine::gpu::Factor::One, engine::gpu::BlendOp::Add};
    desc.targets.front().blend = add;
}

}  // namespace quarnel_app::glue::add_material
