#include "engine/render/view.hpp"

namespace engine::render {

gpu::ColorAttachment ViewTarget::main_attachment(std::optional<glm::vec4> clear) const {
    if (samples > 1) return gpu::ColorAttachment{&msaa_view, &main_view, clear};
    return gpu::ColorAttachment{&main_view, nullptr, clear};
}

gpu::DepthAttachment ViewTarget::depth_attachment(std::optional<float> clear) const {
    return gpu::DepthAttachment{&depth_view, clear, true};
}

}  // namespace engine::render
