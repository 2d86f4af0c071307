// The world backdrop's records and its arithmetic: the render scale, the off-screen image the world
// cameras draw into (the window's physical size times the scale, at most 8192 on a side), and the
// scale factor and texture mip bias the cameras get for it. Pure functions, tested alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/assets/handle.hpp"
#include "engine/render/image.hpp"

namespace quarnel_app::world_backdrop {

inline constexpr float kMinRenderScale = 0.25f, kMaxRenderScale = 4.0f;
inline constexpr uint32_t kMaxBackdropSide = 8192;
// The backdrop's size while there is no window to measure.
inline constexpr glm::uvec2 kWindowlessBackdrop{1280, 720};

// The factor between the window's physical size and the world's, 0.25–4.
struct RenderScale {
    float v = 1.0f;
    bool operator==(const RenderScale&) const = default;
};

// What the world cameras were last pointed at.
struct Retarget {
    engine::AssetId<engine::Image> image;
    float scale_factor = 1.0f;
    bool operator==(const Retarget&) const = default;
};

struct WorldBackdrop {
    engine::Handle<engine::Image> image;
    std::optional<Retarget> retargeted;
    glm::uvec2 size{1, 1};  // each side 1–8192
};

// The scale clamped to 0.25–4 (NaN reads as the lower end).
float clamp_render_scale(float scale);
// The session's default from the environment variable's value (none: unset or not Unicode): the
// value read as a finite decimal number and clamped, else 1.
float render_scale_from_env(const std::optional<std::string>& value);
// The default for this process (the environment variable read now).
RenderScale default_render_scale();
// The "renderScale" setting's value: trimmed and read as a number, 0 when it is none, clamped.
float render_scale_from_setting(std::string_view value);

// The backdrop for a window of that physical size (a zero side counts as 1): each side times the
// scale, the scale shrunk so that neither side exceeds 8192, rounded half away from zero, 1–8192.
glm::uvec2 backdrop_size(float scale, glm::uvec2 physical);

// The scale factor the world cameras render with, so that their logical size stays the window's:
// backdrop width × window scale factor ÷ window width (a zero width counts as 1).
float target_scale_factor(uint32_t backdrop_width, uint32_t window_width, float window_scale);
// The texture mip bias for that target: log2(backdrop width ÷ window width) as the factors give
// it, never above 0 (a finer world than the window keeps the textures' own detail).
float mip_bias_for(float target_scale, float window_scale);

// A fresh backdrop image: one zeroed 8-bit channel, a render attachment kept on the GPU only.
engine::Image backdrop_image(glm::uvec2 size);

}  // namespace quarnel_app::world_backdrop
