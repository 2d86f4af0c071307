// The engine node interface's text, through the one text engine: text nodes are measured and laid
// out with the same width rule (layout/font.hpp) and wrap rule (layout/wrap.hpp) as every interface
// text, and their glyphs come from the shared glyph sheet. A node's spans are literal text (no
// inline codes: the builders have already split marked-up text into coloured spans); ill-formed
// UTF-8 reads as U+FFFD. Pixel sizes: a font of s logical pixels draws at s × scale_factor device
// pixels, so device pixels here are the node interface's physical pixels.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/ui/text_backend.hpp"

namespace quarnel_app::ui_text::engine::gpu {
struct LockedEngine;
}

namespace quarnel_app::ui_text::node_text {

class NodeText final : public ::engine::TextBackend {
public:
    explicit NodeText(std::shared_ptr<engine::gpu::LockedEngine> engine);

    // Width: the widest row rounded up, plus one interface pixel (as measure_text gives); height:
    // one line per row; 0 × 0 for a text without characters.
    glm::vec2 measure(const ::engine::Text& text, const ::engine::TextFont& font, const ::engine::TextLayout& layout,
                      float scale_factor, std::optional<float> max_width) override;
    // Rows from the top of the box, each justified in its width; glyphs in sheet cells that could
    // not be placed are left out.
    std::vector<::engine::PositionedGlyph> layout(const ::engine::Text& text, const ::engine::TextFont& font,
                                                  const ::engine::TextLayout& layout, float scale_factor,
                                                  glm::vec2 box) override;
    // The engine's count of sheet rewinds.
    uint64_t revision() override;

private:
    std::shared_ptr<engine::gpu::LockedEngine> engine_;
};

}  // namespace quarnel_app::ui_text::node_text
