#include "quarnel_app/ui_text/layout/overflow.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quarnel_app::ui_text::layout::overflow {

size_t saturating_count(double value) {
    constexpr size_t kMax = std::numeric_limits<size_t>::max();
    if (!(value > 0)) return 0;
    // 2^64 as a double: anything at or past it does not fit.
    if (value >= 18446744073709551616.0) return kMax;
    return size_t(value);
}

size_t lines_allowed(float height, float line_height) {
    return std::max<size_t>(saturating_count(std::ceil((height - 0.25f) / line_height)), 1);
}

}  // namespace quarnel_app::ui_text::layout::overflow
