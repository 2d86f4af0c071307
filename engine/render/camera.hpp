// Cameras of the main world: order, activity, target (the window or an image), viewport, clear,
// HDR, MSAA, output mode, and their projections. Depth is reverse-Z: the near plane maps to 1, far
// (or infinity) to 0.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <variant>

#include <glm/glm.hpp>

#include "engine/assets/handle.hpp"
#include "engine/render/image.hpp"

namespace engine {

struct Viewport {
    glm::uvec2 pos{0}, size{0};
};

struct RenderTarget {
    enum Kind : uint8_t { ToWindow, ToImage };
    Kind kind = ToWindow;
    Handle<Image> image;
    float scale = 1;
    static RenderTarget window() { return {}; }
    static RenderTarget to_image(Handle<Image> h) { return {ToImage, std::move(h), 1}; }
};

struct Camera {
    int order = 0;
    bool active = true;
    RenderTarget target;
    std::optional<Viewport> viewport;
    // None: draw over what the earlier cameras of the frame left on the same target (within the
    // viewport), or, first on its target, over what the main texture held.
    std::optional<glm::vec4> clear = glm::vec4(0);
    std::optional<glm::vec4> output_clear;           // cleared on the target before the copy out
    enum Output : uint8_t { Write, Skip } output = Write;
    bool hdr = false;
    uint32_t msaa = 1;
    float mip_bias = 0;
};
struct Camera3d {};
struct Camera2d {};
// The camera whose image the engine's node interface draws into.
struct IsDefaultUiCamera {};

struct CustomProjection {
    virtual ~CustomProjection() = default;
    virtual glm::mat4 clip_from_view() const = 0;
    virtual void update(float w, float h) = 0;
    virtual float far() const = 0;
};
struct Perspective {
    float fov = 0.785398f;  // vertical, radians
    float aspect = 1;
    float near = 0.1f;
    float far = 1000;
};
struct Ortho {
    // The visible area, centred on the camera, in world units.
    glm::vec2 area{2, 2};
    float near = -1000, far = 1000;
};
struct Projection {
    std::variant<Perspective, Ortho, std::shared_ptr<CustomProjection>> p = Perspective{};
    // Keeps the aspect (perspective) in step with the viewport.
    void update(float w, float h);
    glm::mat4 clip_from_view() const;
};

// Physical pixels per logical pixel of a camera's target: the window's factor (its override when one
// is set) for the window, the target's own for an image; a factor that is not a positive number
// counts as 1.
float target_scale_factor(const RenderTarget& target, float window_scale);
// The projection of a 2-D camera that has none of its own: one world unit per logical pixel of its
// viewport (physical pixels over the target's scale factor), centred on the camera, so that 2-D
// content laid out in logical pixels keeps its size on a high-density display.
Ortho default_2d_ortho(glm::uvec2 viewport, float scale_factor);

struct Ray3d {
    glm::vec3 origin{0.0f}, direction{0.0f, 0.0f, -1.0f};
};

// The ray through a point of a viewport (pixels, top-left origin, within viewport = x, y, w, h),
// starting on the near plane; none for a degenerate projection.
std::optional<Ray3d> viewport_to_world(const glm::mat4& clip_from_view, const glm::mat4& world_from_view, glm::uvec4 viewport,
                                       glm::vec2 point);
// Where a world point lands in a viewport (pixels, top-left origin); none behind the camera or
// outside the depth range.
std::optional<glm::vec2> world_to_viewport(const glm::mat4& clip_from_view, const glm::mat4& world_from_view, glm::uvec4 viewport,
                                           glm::vec3 world);

// Reverse-Z perspective with an infinite far plane (the far field is never clipped).
glm::mat4 perspective_infinite_reverse(float fov_y, float aspect, float near);
// Reverse-Z orthographic projection.
glm::mat4 orthographic_reverse(float left, float right, float bottom, float top, float near, float far);

}  // namespace engine
