// The vocabulary of the frame kinds' layout elements that the loader needs on its own: the text
// styles of a SimpleHTML frame by the tag of the element that describes them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarnel_ui::loader::kinds {

struct TextStyle {
    uint8_t index = 0;       // 0 P, 1 H1, 2 H2, 3 H3
    std::string_view name;   // what the SimpleHTML methods receive
    bool operator==(const TextStyle&) const = default;
};

// FontString → P, FontStringHeader1 → H1, FontStringHeader2 → H2, FontStringHeader3 → H3, the tag
// compared ignoring ASCII letter case; none for any other tag.
[[nodiscard]] std::optional<TextStyle> text_style_of_tag(std::string_view tag) noexcept;

}  // namespace quarnel_ui::loader::kinds
