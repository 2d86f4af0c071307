#include "quarnel_assets/world_assets/images.hpp"

#include <algorithm>
#include <cmath>

namespace quarnel_assets::world_assets::images {

namespace {

engine::Image make(uint32_t w, uint32_t h, std::vector<uint8_t> pixels, engine::gpu::Format fmt,
                   engine::gpu::SamplerDesc sampler, bool keep_cpu) {
    engine::Image i;
    i.desc.label = "interface image";
    i.desc.w = w;
    i.desc.h = h;
    i.desc.fmt = fmt;
    i.data = std::move(pixels);
    i.sampler = sampler;
    i.keep_cpu = keep_cpu;
    return i;
}

engine::gpu::SamplerDesc clamped() {
    engine::gpu::SamplerDesc s;
    s.u = s.v = s.w = engine::gpu::SamplerDesc::Clamp;
    s.mag_linear = s.min_linear = true;
    s.mip_linear = false;
    s.aniso = 1;
    return s;
}

}  // namespace

engine::Image sprite_image(uint32_t w, uint32_t h, std::vector<uint8_t> pixels) {
    return make(w, h, std::move(pixels), engine::gpu::Format::RGBA8Srgb, clamped(), false);
}

engine::Image sprite_image_wrapped(uint32_t w, uint32_t h, std::vector<uint8_t> pixels, bool repeat_u, bool repeat_v) {
    auto s = clamped();
    if (repeat_u) s.u = engine::gpu::SamplerDesc::Repeat;
    if (repeat_v) s.v = engine::gpu::SamplerDesc::Repeat;
    return make(w, h, std::move(pixels), engine::gpu::Format::RGBA8Srgb, s, false);
}

engine::Image sprite_image_tiled(uint32_t w, uint32_t h, std::vector<uint8_t> pixels) {
    return sprite_image_wrapped(w, h, std::move(pixels), true, true);
}

engine::Image mask_image(uint32_t w, uint32_t h, std::vector<uint8_t> pixels) {
    return make(w, h, std::move(pixels), engine::gpu::Format::RGBA8, clamped(), false);
}

engine::Image portrait_image(uint32_t w, uint32_t h, std::vector<uint8_t> pixels) {
    portrait_disc(w, h, pixels);
    return sprite_image(w, h, std::move(pixels));
}

engine::Image cursor_image(uint32_t w, uint32_t h, std::vector<uint8_t> pixels) {
    return make(w, h, std::move(pixels), engine::gpu::Format::RGBA8Srgb, clamped(), true);
}

void portrait_disc(uint32_t w, uint32_t h, std::vector<uint8_t>& px) {
    if (w == 0 || h == 0 || px.size() != size_t(w) * h * 4) return;
    const float cx = float(w) / 2, cy = float(h) / 2, r = std::min(cx, cy);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float coverage = std::clamp(r - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            uint8_t& a = px[(size_t(y) * w + x) * 4 + 3];
            a = uint8_t(std::clamp(std::round(float(a) * coverage), 0.0f, 255.0f));
        }
}

void whiten(std::vector<uint8_t>& px) {
    for (size_t i = 0; i + 4 <= px.size(); i += 4) px[i] = px[i + 1] = px[i + 2] = 255;
}

}  // namespace quarnel_assets::world_assets::images
