// Views of the render world: one per active camera, extracted each frame, with the textures the
// view draws into (main colour, its multisampled twin, depth) and its output target.
#pragma once

#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/gpu/encoder.hpp"

namespace engine::render {

enum class Graph : uint8_t { Core3d, Core2d };

// Bytes of the per-view uniform block that shaders/view.glsl declares (std140): clip_from_world,
// the camera (position, mip bias), view_from_world and clip_from_view.
inline constexpr uint32_t kViewBlockBytes = 208;

struct ExtractedView {
    Entity camera;
    int order = 0;
    Graph graph = Graph::Core3d;
    glm::mat4 clip_from_view{1}, world_from_view{1};
    glm::uvec4 viewport{0};  // x, y, w, h on the target
    glm::uvec2 target_size{0};
    bool hdr = false;
    uint32_t msaa = 1;  // as the device allows
    uint64_t layers = 1;
    float mip_bias = 0;
    RenderTarget target;
    std::optional<glm::vec4> clear, output_clear;
    Camera::Output output = Camera::Write;
};

struct ViewTarget {
    gpu::Format main_fmt = gpu::Format::RGBA8Srgb;
    gpu::Texture main_tex, msaa_tex, depth_tex;
    gpu::TextureView main_view, main_unorm_view, msaa_view, msaa_unorm_view, depth_view;
    // The view's output (the window's texture or the target image), not owned.
    const gpu::TextureView* output = nullptr;
    const gpu::TextureView* output_unorm = nullptr;
    gpu::Format out_fmt = gpu::Format::RGBA8Srgb;
    glm::uvec2 size{0};
    uint32_t samples = 1;
    // Whether a main-pass node already began on the attachments this frame: only the first one
    // clears them, the later ones load what it drew.
    bool main_started = false;

    // The colour attachment of the main passes (multisampled, resolving into the main texture).
    gpu::ColorAttachment main_attachment(std::optional<glm::vec4> clear) const;
    gpu::DepthAttachment depth_attachment(std::optional<float> clear) const;
};

}  // namespace engine::render
