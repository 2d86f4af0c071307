/*
 * Picks the colour and depth attachments for a view's main passes, with main_started in the shared
 * ViewTarget deciding which pass clears.
 */
#include "engine/render/view.hpp"

#include "engine/render/main_pass.hpp"

namespace engine::render {

gpu::ColorAttachment ViewTarget::main_attachment(std::optional<glm::vec4> clear) const {
    if (samples > 1) return gpu::ColorAttachment{&msaa_view, &main_view, clear};
    return gpu::ColorAttachment{&main_view, nullptr, clear};
}

gpu::DepthAttachment ViewTarget::depth_attachment(std::optional<float> clear) const {
    return gpu::DepthAttachment{&depth_view, clear, true};
}

MainPassAttachments main_pass_attachments(ViewTarget& target, const ExtractedView& view) {
    // Read before it is set, so only the first pass clears; depth is cleared then even if the view
    // has no clear colour.
    const bool first = !target.main_started;
    target.main_started = true;
    return {target.main_attachment(first ? view.clear : std::nullopt), target.depth_attachment(first ? std::optional<float>(0.0f) : std::nullopt)};
}

}  // namespace engine::render
