#include "quarnel_app/render2d/ui_text/layout/overflow.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "quarnel_ui/markup.hpp"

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

std::optional<std::string> ellipsize_in_box(std::string_view text, float height, float line_height,
                                            const std::function<size_t(std::string_view)>& rows) {
    static constexpr std::string_view kDots = "...";
    const size_t allowed = saturating_count(std::floor((std::fmax(height, line_height) + 0.25f) / line_height));
    if (rows(text) <= allowed) return std::nullopt;
    // Cut points are token starts, not every character start: a cut inside a colour or link code
    // would leave its head (say "|cff00") to be drawn as visible text before the dots.
    std::vector<size_t> starts;
    for (const auto& token : quarnel_ui::markup::Tokens(text)) starts.push_back(token.position);
    std::string candidate;
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        candidate.assign(text.substr(0, *it));
        candidate += kDots;
        if (rows(candidate) <= allowed) return candidate;
    }
    return std::string(kDots);
}

}  // namespace quarnel_app::ui_text::layout::overflow
