// What a SimpleHTML frame keeps between calls: its hyperlink format, the regions its last text made
// and the font settings of its four text styles (0 paragraph, 1 to 3 headers).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/simplehtml/parse.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_ui::script::simplehtml {

inline constexpr uint32_t kElementCount = 4;

// The justification every text style starts with: CENTER, MIDDLE and the bit every region's
// default justification word carries.
inline constexpr uint32_t kDefaultElementJustify = 0x212;

// Which parts a text style set itself (rather than taking them from its font object).
struct ElementMarks {
    bool font = false;
    bool height = false;
    bool outline = false;
    bool color = false;
    bool shadow = false;
    bool justify_h = false;
    bool justify_v = false;
    bool operator==(const ElementMarks&) const = default;
};

// A drop shadow as the text styles keep it: colour, then offset.
struct ElementShadow {
    types::Color color{0, 0, 0, 1};
    float x = 0;
    float y = 0;
    bool operator==(const ElementShadow&) const = default;
};

struct ElementFont {
    std::optional<std::string> font_object{};
    std::optional<std::string> font{};
    std::optional<float> height{};
    std::optional<types::Color> color{};
    std::optional<ElementShadow> shadow{};
    uint32_t justify = kDefaultElementJustify;
    float spacing = 0;  // the gap below a paragraph of this style
    ElementMarks marks{};
    types::Outline outline{};
    bool operator==(const ElementFont&) const = default;
};

// The resolved look of a text style, computed when needed: the fields of a stored style.
using BlockPaint = ElementFont;

struct SimpleHtmlState {
    std::string hyperlink_format{parse::kDefaultHyperlinkFormat};
    std::vector<widget::RegionHandle> regions{};  // made by the last SetText, in layout order
    std::array<ElementFont, kElementCount> fonts{};

    static SimpleHtmlState make_default() { return {}; }
    bool operator==(const SimpleHtmlState&) const = default;
};

}  // namespace quarnel_ui::script::simplehtml
