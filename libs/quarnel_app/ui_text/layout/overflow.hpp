// How many rows of a text a box shows.
#pragma once

#include <cstddef>

namespace quarnel_app::ui_text::layout::overflow {

// A row only partly inside the height still counts: ceil((h - 0.25) / l), at least 1.
size_t lines_allowed(float height, float line_height);

// A float as a whole count: negative and not-a-number give 0, values past the range the largest count.
size_t saturating_count(double value);

}  // namespace quarnel_app::ui_text::layout::overflow
