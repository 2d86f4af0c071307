// Which texture a last full-screen pass of a view (the glow pass, the interface gamma pass) reads
// and which it writes. When the camera leaves the engine's output step out, the pass is the output
// step and writes the view's output texture (clearing it when nothing wrote it yet this frame);
// otherwise it is a post-process step between the view's two main textures, which then swap.
#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "engine/render/camera.hpp"

namespace engine::gpu {
class TextureView;
}

namespace quarnel_world::model_mat {

// The per-view bookkeeping this engine's views do not carry themselves.
struct FinalPassBooks {
    const engine::gpu::TextureView* main[2] = {nullptr, nullptr};
    int current = 0;  // which main texture holds the frame so far
    const engine::gpu::TextureView* output = nullptr;
    bool output_unwritten = true;  // reset at the start of each frame
};

struct FinalPassTarget {
    const engine::gpu::TextureView* attachment = nullptr;
    bool clear = true;  // to transparent black; false loads the existing contents
    const engine::gpu::TextureView* source = nullptr;
    std::optional<glm::uvec4> viewport;  // only in the direct case

    // One call per pass and view and frame: each is one use of the view's textures.
    static FinalPassTarget resolve(engine::Camera::Output output, std::optional<glm::uvec4> viewport, FinalPassBooks& books);
};

}  // namespace quarnel_world::model_mat
