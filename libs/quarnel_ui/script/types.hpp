// Values the script host hands to the program's text code with its requests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quarnel_ui::script::types {

// A font's outline, one byte as the interface files and scripts give it.
enum class Outline : uint8_t { None = 0, Normal = 1, Thick = 2 };

// What a font string's size is asked for with, in the interface's units. The measurer reads the
// font height only when no text height of the string's own is set.
struct MeasureRequest {
    std::string text{};  // UTF-8
    std::optional<std::string> font_file{};
    std::optional<float> font_height{};
    std::optional<float> text_height{};  // takes precedence over the font height
    bool wraps = false;
    float wrap_width = 0;
    float scale = 1;  // the scale the text will be drawn at
    Outline outline = Outline::None;
};

// What an edit box's caret metrics are asked for with. A multi-line box carries its width.
struct EditBoxAdvanceRequest {
    std::string text{};  // UTF-8
    std::optional<std::string> font_file{};
    std::optional<float> font_height{};
    std::optional<float> wrap_width{};  // present for a multi-line box
    float scale = 1;
    Outline outline = Outline::None;
};

}  // namespace quarnel_ui::script::types
