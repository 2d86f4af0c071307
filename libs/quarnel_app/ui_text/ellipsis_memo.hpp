// Cut texts remembered per interface region, so that an unchanged font string in an unchanged box
// is not measured again every frame. It lives in UiFontAtlas, which empties it when the display
// scale changes. Only its storage is here so far; the ellipsis code fills and reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace quarnel_app::ui_text {

struct Remembered {
    std::string text;
    std::optional<std::string> font_path;
    std::optional<float> size;
    float width = 0, height = 0;
    uint8_t outline = 0;
    std::optional<std::string> result;
};

struct EllipsisMemo {
    // Keyed by the interface region's handle value.
    std::unordered_map<uint64_t, Remembered> entries;
};

}  // namespace quarnel_app::ui_text
