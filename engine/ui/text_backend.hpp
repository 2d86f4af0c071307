// The seam between the node interface and a text engine: the layout step measures text nodes
// through it, the drawing step asks it for positioned glyphs. The program puts its own text engine
// behind it (the UiTextBackend resource); tests put a fake.
//
// Sizes and rectangles are physical pixels; scale_factor is physical pixels per logical pixel (the
// window's factor times UiScale), so a font of font_size logical pixels draws font_size ×
// scale_factor pixels high.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/assets/handle.hpp"
#include "engine/render/image.hpp"
#include "engine/ui/node.hpp"

namespace engine {

struct PositionedGlyph {
    Handle<Image> image;  // the glyph sheet
    URect uv;             // source rectangle, 0…1 of the image
    URect rect;           // destination, relative to the top left of the text's box
    glm::vec4 colour{1.0f};
    bool operator==(const PositionedGlyph&) const = default;
};

class TextBackend {
public:
    virtual ~TextBackend() = default;
    // The size of the laid-out text: lines broken at max_width when wrap is set (none: one line
    // per explicit line break).
    virtual glm::vec2 measure(const Text& text, const TextFont& font, const TextLayout& layout, float scale_factor,
                              std::optional<float> max_width) = 0;
    // The glyphs of the text laid out in a box of that size, justified as the layout says.
    virtual std::vector<PositionedGlyph> layout(const Text& text, const TextFont& font, const TextLayout& layout,
                                                float scale_factor, glm::vec2 box) = 0;
    // Changes whenever glyphs laid out before no longer hold (their sheet was rewound and its cells
    // given to other glyphs); kept layouts of another revision are laid out again.
    virtual uint64_t revision() = 0;
};

// The resource that holds the backend; without one, text nodes measure as empty.
struct UiTextBackend {
    std::shared_ptr<TextBackend> backend;
};

}  // namespace engine
