/*
 * Keeps the latest cut per region beside the inputs it was computed from, so a lookup either finds
 * those inputs unchanged or misses. A miss leaves the entry as it is until a put for that region
 * replaces it.
 */
#include "quarnel_app/render2d/ui_text/ellipsis_memo.hpp"

#include <cmath>
#include <utility>

namespace quarnel_app::ui_text {

namespace ellipsis_memo_detail {

// Not-a-number never matches.
bool near(float a, float b) { return std::fabs(a - b) < 0.00001f; }

}  // namespace ellipsis_memo_detail

const std::optional<std::string>* EllipsisMemo::get(quarnel_ui::widget::RegionHandle region, std::string_view text,
                                                    float width, float height, const layout::FontSpec& font) const {
    const auto it = entries_.find(region);
    if (it == entries_.end()) return nullptr;
    const Remembered& r = it->second;
    const bool same = r.text == text && ellipsis_memo_detail::near(r.width, width) &&
                      ellipsis_memo_detail::near(r.height, height) && r.font_path == font.path && r.size == font.size &&
                      r.outline == uint8_t(font.outline);
    // Null is a miss, while a pointer to an empty optional is a hit saying the text fitted. It
    // points into the map, so a later put may overwrite or destroy it.
    return same ? &r.result : nullptr;
}

void EllipsisMemo::put(quarnel_ui::widget::RegionHandle region, std::string_view text, float width, float height,
                       const layout::FontSpec& font, std::optional<std::string> result) {
    if (entries_.size() >= kEllipsisMemoBound) entries_.clear();
    entries_.insert_or_assign(region,
                              Remembered{std::string(text), font.path, font.size, width, height, uint8_t(font.outline),
                                         std::move(result)});
}

}  // namespace quarnel_app::ui_text
