// Images: the asset (texture description, pixels, sampler, where it lives) and its GPU side in the
// render world. An image used only on the GPU gives up its pixels in the main world once extracted.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/gpu/resources.hpp"

namespace engine {

struct Image {
    gpu::TextureDesc desc;
    // Level 0 first, each level holding all layers; may be empty (a render target).
    std::vector<uint8_t> data;
    std::optional<gpu::SamplerDesc> sampler;  // none: the default (linear, clamped)
    bool keep_cpu = true;                     // main world keeps the pixels
    bool keep_gpu = true;

    // An RGBA8 (sRGB) image filled with one colour, handy for defaults and tests.
    static Image solid(uint32_t w, uint32_t h, std::array<uint8_t, 4> rgba, gpu::Format fmt = gpu::Format::RGBA8Srgb);
    // An image to render into (attachment, sampled, copy source), contents cleared.
    static Image render_target(uint32_t w, uint32_t h, gpu::Format fmt = gpu::Format::RGBA8Srgb);
    glm::uvec2 size() const { return {desc.w, desc.h}; }
};

}  // namespace engine

namespace engine::render {

struct GpuImage {
    gpu::Texture texture;
    gpu::TextureView view;        // as the format says
    gpu::TextureView unorm_view;  // sRGB formats: the stored bytes as they are (else invalid)
    gpu::Sampler sampler;
    glm::uvec2 size{0};
    gpu::Format format = gpu::Format::RGBA8;
    uint32_t mips = 1;
};

}  // namespace engine::render
