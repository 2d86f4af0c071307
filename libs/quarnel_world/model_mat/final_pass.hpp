// Which texture a last full-screen pass of a view (the glow pass, the interface gamma pass) reads
// and which it writes. When the camera leaves the engine's output step out, the pass is the output
// step and writes the view's output texture (clearing it when nothing wrote it yet this frame);
// otherwise it is a post-process step between the view's two main textures, which then swap.
#pragma once

#include <functional>
#include <optional>

#include <glm/glm.hpp>

#include "engine/ecs/fwd.hpp"
#include "engine/render/camera.hpp"

namespace engine::gpu {
class TextureView;
}
namespace engine::render {
struct ExtractedView;
struct ViewTarget;
}  // namespace engine::render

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

// The camera's viewport when it has one: a view without one covers its whole target.
std::optional<glm::uvec4> camera_viewport(const engine::render::ExtractedView& view);

// Whether a view drawn before `view` this frame already wrote the same output texture: through the
// engine's copy out, or by a last pass drawn straight into it (`drew_into_output`, asked of that
// earlier view's camera). The first writer of the frame clears the output; later ones draw over it.
bool output_written_before(const engine::render::ExtractedView& view, const engine::render::ViewTarget& target,
                           engine::World& rw, const std::function<bool(const engine::Entity&)>& drew_into_output);

}  // namespace quarnel_world::model_mat
