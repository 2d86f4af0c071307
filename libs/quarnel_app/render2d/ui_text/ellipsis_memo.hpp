// Cut texts remembered per interface region, so that an unchanged font string in an unchanged box
// is not measured again every frame. One entry per region, the latest; the memo is emptied whole
// when a put finds it at its bound, and UiFontAtlas empties it when the display scale changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "quarnel_app/render2d/ui_text/layout/font.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_app::ui_text {

// Entries a memo holds before the next put empties it.
inline constexpr size_t kEllipsisMemoBound = 4096;

// The inputs a cut was computed from, and the cut (none: the text fitted).
struct Remembered {
    std::string text;
    std::optional<std::string> font_path;
    std::optional<float> size;
    float width = 0, height = 0;
    uint8_t outline = 0;
    std::optional<std::string> result;
};

class EllipsisMemo {
public:
    // The remembered result when the region's entry was computed from these very inputs (the text
    // byte for byte, the box within 0.00001, the font's path, size and outline; not its gradient).
    const std::optional<std::string>* get(quarnel_ui::widget::RegionHandle region, std::string_view text, float width,
                                          float height, const layout::FontSpec& font) const;
    void put(quarnel_ui::widget::RegionHandle region, std::string_view text, float width, float height,
             const layout::FontSpec& font, std::optional<std::string> result);
    size_t size() const { return entries_.size(); }

private:
    std::unordered_map<quarnel_ui::widget::RegionHandle, Remembered> entries_;
};

}  // namespace quarnel_app::ui_text
