// How many rows of a text a box shows, and the cut ("...") of a text that holds more.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quarnel_app::ui_text::layout::overflow {

// A row only partly inside the height still counts: ceil((h - 0.25) / l), at least 1.
size_t lines_allowed(float height, float line_height);

// A float as a whole count: negative and not-a-number give 0, values past the range the largest count.
size_t saturating_count(double value);

// The text cut short and ended with "..." so that it wraps into the rows the box allows
// (floor((max(h, l) + 0.25) / l), which does not count a partly visible row), or none when it fits.
// Cuts fall only where a token of the text starts, never inside a colour code, a hyperlink opener or
// a character; the longest fitting prefix wins, and "..." alone when nothing fits.
std::optional<std::string> ellipsize_in_box(std::string_view text, float height, float line_height,
                                            const std::function<size_t(std::string_view)>& rows);

}  // namespace quarnel_app::ui_text::layout::overflow
