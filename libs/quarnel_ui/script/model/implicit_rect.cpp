// The implicit rectangle of a model frame whose size nobody gave: its model's extent, scaled to the
// screen's diagonal.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <variant>

#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::model {

namespace implicit_rect_detail {

// The screen diagonal in units of which the screen height holds 768; a 4:3 screen's when the
// screen has no area.
float implicit_rect_diagonal(const layout::Rect& screen) {
    const float width = screen.right - screen.left;
    const float height = screen.top - screen.bottom;
    if (!(width > 0) || !(height > 0)) return 1280.0f;
    const float aspect = width / height;
    return 768.0f * std::sqrt(aspect * aspect + 1.0f);
}

// A model's extent on one axis; an inverted or undefined box has none.
float implicit_rect_extent(float low, float high) {
    const float extent = high - low;
    return std::isnan(extent) ? 0.0f : std::max(extent, 0.0f);
}

}  // namespace implicit_rect_detail

void Model::apply_implicit_rect(FrameHandle frame) {
    widget::Frame* record = arena.frame_mut(frame);
    auto* state = record ? std::get_if<widget::kinds::ModelState>(&record->state) : nullptr;
    if (!state || !state->file) return;
    const auto found = model_facts.find(widget::kinds::model_key(*state->file));
    if (found == model_facts.end() || !found->second) return;
    const widget::kinds::ModelFileFacts& facts = *found->second;
    // A size the layout file or a script gave wins; one authored as 0 x 0 is no size.
    if (!state->size_not_authored) {
        const auto given = layout_inputs.find(frame);
        if (given != layout_inputs.end() && (given->second.width != 0 || given->second.height != 0)) return;
    }

    const float diagonal = implicit_rect_detail::implicit_rect_diagonal(screen);
    const float width = diagonal * implicit_rect_detail::implicit_rect_extent(facts.bounds_min[0], facts.bounds_max[0]);
    const float height = diagonal * implicit_rect_detail::implicit_rect_extent(facts.bounds_min[1], facts.bounds_max[1]);
    layout::LayoutInput& input = layout_inputs[frame];
    const bool changed = std::bit_cast<uint32_t>(input.width) != std::bit_cast<uint32_t>(width) ||
                         std::bit_cast<uint32_t>(input.height) != std::bit_cast<uint32_t>(height);
    input.width = width;
    input.height = height;
    state->size_not_authored = true;
    if (changed) touch_layout_frame(frame);
}

}  // namespace quarnel_ui::script::model
