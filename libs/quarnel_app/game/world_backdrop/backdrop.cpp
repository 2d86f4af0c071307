#include "quarnel_app/game/world_backdrop/backdrop.hpp"

#include <algorithm>
#include <cmath>

#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/switches.hpp"

namespace quarnel_app::world_backdrop {

float clamp_render_scale(float scale) {
    // A NaN would pass the clamp and size the backdrop from nothing.
    if (std::isnan(scale)) return kMinRenderScale;
    return std::clamp(scale, kMinRenderScale, kMaxRenderScale);
}

float render_scale_from_env(const std::optional<std::string>& value) {
    if (!value) return 1.0f;
    const auto v = cvars::parse_number(*value);
    return v ? clamp_render_scale(*v) : 1.0f;
}

RenderScale default_render_scale() { return {render_scale_from_env(quarnel_app::switches::render_scale.var())}; }

float render_scale_from_setting(std::string_view value) {
    return clamp_render_scale(cvars::parse_number(value).value_or(0.0f));
}

namespace {

uint32_t backdrop_side(float side, float scale) {
    const float v = std::round(side * scale);
    uint32_t n = 0;
    if (v >= 4294967295.0f) n = UINT32_MAX;
    else if (v > 0.0f) n = uint32_t(v);
    return std::clamp(n, 1u, kMaxBackdropSide);
}

}  // namespace

glm::uvec2 backdrop_size(float scale, glm::uvec2 physical) {
    const float wanted = clamp_render_scale(scale);
    const float w = float(std::max(physical.x, 1u)), h = float(std::max(physical.y, 1u));
    const float side = float(kMaxBackdropSide);
    const float used = std::min({wanted, side / w, side / h});
    return {backdrop_side(w, used), backdrop_side(h, used)};
}

float target_scale_factor(uint32_t backdrop_width, uint32_t window_width, float window_scale) {
    return float(backdrop_width) * window_scale / float(std::max(window_width, 1u));
}

float mip_bias_for(float target_scale, float window_scale) {
    const float bias = std::log2(target_scale / window_scale);
    // A window without a usable scale factor gives no bias rather than an infinite one.
    if (!std::isfinite(bias)) return 0.0f;
    return std::min(bias, 0.0f);
}

engine::Image backdrop_image(glm::uvec2 size) {
    engine::Image image;
    image.desc.label = "world backdrop";
    image.desc.w = size.x;
    image.desc.h = size.y;
    image.desc.fmt = engine::gpu::Format::R8;
    image.desc.usage = engine::gpu::Attachment;
    // No pixels: the device clears a texture made without any, and the main world keeps nothing.
    image.keep_cpu = false;
    return image;
}

}  // namespace quarnel_app::world_backdrop
