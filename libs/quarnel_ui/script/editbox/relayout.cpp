/*
 * Ties an edit box's rectangle and its text together in a circle. The box's resolved rectangle and
 * insets give the text region its anchors and, for a multi-line box, its wrap width; the measured
 * height of that text then becomes the box's own layout height. reseat_resized enters the circle
 * by comparing each laid-out box with the rectangle remembered in its state, and relayout closes
 * it once a measurement for the current text exists. Anchors, region size and box height are
 * written only when their bits differ, which lets the circle come to rest.
 */
#include "quarnel_ui/script/editbox/relayout.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/editbox/access.hpp"
#include "quarnel_ui/script/editbox/text_region.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/measure/host.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::editbox::relayout {

namespace relayout_detail {

using Size = std::optional<std::array<float, 2>>;

// Compares representations, not values: a NaN equals itself, so it is not rewritten on each pass,
// while 0.0 and -0.0 count as different.
bool same_bits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// The order of the anchors matters: the same two anchors swapped compare as different.
bool same_anchors(const std::vector<layout::Anchor>& a, const std::vector<layout::Anchor>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].point != b[i].point || a[i].relative_point != b[i].relative_point || a[i].target != b[i].target)
            return false;
        if (!same_bits(a[i].x, b[i].x) || !same_bits(a[i].y, b[i].y)) return false;
    }
    return true;
}

// Two absent sizes are equal; an absent and a present one are not, so switching between
// single-line and multi-line shows up as a size change.
bool same_size(const Size& a, const Size& b) {
    if (!a || !b) return !a && !b;
    return same_bits((*a)[0], (*b)[0]) && same_bits((*a)[1], (*b)[1]);
}

// A scale too close to 0 to divide by counts as 1.
float usable_scale(float scale) { return std::fabs(scale) < 0.000001f ? 1.0f : scale; }

// Size changes smaller than this are rounding, not a resize.
constexpr double kResizeEpsilon = 2.384185791015625e-07;  // 2^-22

// The height of one line of the region's font, measured now (or taken from the box's cache).
std::optional<float> empty_line_height(model::Model& model, widget::FrameHandle box, widget::RegionHandle region,
                                       const types::RegionData& data, float scale) {
    // The key covers the sample text "0", the region's data and the scale, so a cached height is
    // used only while all of them give the same key.
    const uint64_t key = data.measure_key_of("0", scale);
    if (const EditBoxState* state = state_in(model, box); state && state->empty_line_height &&
                                                          state->empty_line_height->first == key)
        return state->empty_line_height->second;
    types::MeasureRequest request;
    request.text = "0";
    request.font_file = data.font;
    request.font_height = data.font_height;
    request.text_height = data.text_height;
    request.scale = scale;
    request.outline = data.outline;
    (void)region;
    // The measurer is taken out of the model for the call and put back afterwards; with none
    // installed the slot simply stays null and the caller gets no height.
    std::shared_ptr<measure::TextMeasure> measurer = std::exchange(model.text_measurer, nullptr);
    if (!measurer) return std::nullopt;
    const float height = measurer->measure(request).height;
    model.text_measurer = std::move(measurer);
    // The state is looked up again after measuring instead of reusing the earlier pointer, and a
    // box that is gone just isn't cached.
    if (EditBoxState* state = state_in(model, box)) state->empty_line_height = std::pair{key, height};
    return height;
}

}  // namespace relayout_detail

// Needs a region already recorded in slot 0; callers create or adopt one first. It reads the
// insets, the multi-line flag and the last resolved rectangle, builds the wanted anchors and size,
// and compares them with the region's data before touching anything there.
void seat_text_region(model::Model& model, widget::FrameHandle box) {
    using namespace relayout_detail;
    EditBoxState* state = state_in(model, box);
    const widget::Frame* frame = model.arena.frame(box);
    if (state == nullptr || frame == nullptr) return;
    const auto rect = model.frame_rects.find(box);
    const bool laid_out = rect != model.frame_rects.end();
    // This comes before the region check and the equality test, so the two events are queued even
    // when nothing moves.
    if (laid_out) state->pending |= widget::kinds::editbox::kPendingTextChanged | widget::kinds::editbox::kPendingCaretMoved;
    const std::optional<widget::RegionHandle> region = state->regions[0];
    if (!region || model.arena.region(*region) == nullptr) return;
    const auto [l, r, t, b] = state->text_insets;
    const bool multi_line = state->multi_line;
    const float scale = usable_scale(frame->effective_scale);
    const uint32_t id = model.frame_id(box);

    std::vector<layout::Anchor> anchors;
    // Tops are larger than bottoms here, so the top inset is negated to go down: insets of 5 left
    // and 3 top give the offsets 5 and -3.
    anchors.push_back(layout::Anchor{id, l, -t, layout::point::TopLeft, layout::point::TopLeft});
    types::RegionData& data = model.region_data[*region];
    // A multi-line box that has no rectangle yet keeps the size its region already has; the width
    // is set by a later call, once the box is laid out.
    Size size = data.size;
    if (!multi_line) {
        anchors.push_back(layout::Anchor{id, -r, b, layout::point::BottomRight, layout::point::BottomRight});
        size.reset();
    } else if (laid_out) {
        // The wrap width follows the box, in the box's own units.
        size = std::array<float, 2>{(rect->second.right - rect->second.left) / scale - (l + r), 0.0f};
    }

    const bool anchors_equal = same_anchors(anchors, data.anchors);
    const bool size_equal = same_size(size, data.size);
    if (anchors_equal && size_equal) return;
    data.size = size;
    // With the anchors unchanged only the wrap width can differ, so this one region is queued for
    // layout and measuring and the layout epoch stays as it is here.
    if (anchors_equal) {
        model.touch_layout_region(*region);
        model.touch_measure(*region);
        return;
    }
    data.anchors = std::move(anchors);
    model.give_up_naming();
    model.bump_layout_epoch();
    // New anchors alone do not ask for a new measurement; only a changed size does.
    if (!size_equal) model.touch_measure(*region);
}

// Works in two passes: the first finds the resized boxes and records their rectangles, the second
// seats them. Seating may create a region, which can move the arena's frames, so it must not
// happen during the iteration.
bool reseat_resized(model::Model& model) {
    using namespace relayout_detail;
    const uint64_t epoch = model.layout_epoch;
    std::vector<widget::FrameHandle> resized;
    for (auto [handle, frame] : model.arena.iter_frames_mut()) {
        auto* state = std::get_if<EditBoxState>(&frame.state);
        if (state == nullptr) continue;
        const auto rect = model.frame_rects.find(handle);
        if (rect == model.frame_rects.end()) continue;
        const layout::Rect now = rect->second;
        // A box seen for the first time is compared with an all-zero rectangle, so any real size
        // counts as a resize and gets it seated.
        const std::array<float, 4> was = state->seated_rect.value_or(std::array<float, 4>{});
        state->seated_rect = std::array<float, 4>{now.bottom, now.left, now.top, now.right};
        // Only the extent counts, not the position: a box moving from 10..110 to 20..120 has a
        // width change of 0 and is not seated again.
        const double width_change =
            std::fabs((double(now.right) - double(now.left)) - (double(was[3]) - double(was[1])));
        const double height_change =
            std::fabs((double(now.top) - double(now.bottom)) - (double(was[2]) - double(was[0])));
        if (width_change >= kResizeEpsilon || height_change >= kResizeEpsilon) resized.push_back(handle);
    }
    for (const widget::FrameHandle box : resized) {
        if (ensure_text_region_in(model, box)) seat_text_region(model, box);
    }
    // The epoch also moves when ensure_text_region_in has to add region data, so a new box can
    // make this true even apart from its anchors.
    return model.layout_epoch != epoch;
}

// Runs in two separate borrows of the model with the measuring between them, so everything found
// in the first is looked up again in the second.
bool relayout(lua_State* L, widget::FrameHandle box) {
    using namespace relayout_detail;
    std::optional<widget::RegionHandle> region;
    {
        auto m = model::borrow_mut(L);
        const EditBoxState* state = state_in(*m, box);
        if (state == nullptr || !state->multi_line) return true;
        region = ensure_text_region_in(*m, box);
        if (!region) return true;
    }
    measure::ensure_measured(L, *region);
    auto m = model::borrow_mut(L);
    const EditBoxState* state = state_in(*m, box);
    const widget::Frame* frame = m->arena.frame(box);
    if (state == nullptr || frame == nullptr) return true;
    const auto found = m->region_data.find(*region);
    if (found == m->region_data.end()) return false;
    const types::RegionData& data = found->second;
    const float scale = frame->effective_scale;
    float height = 0;
    if (data.text && !data.text->empty()) {
        const uint64_t key = data.measure_key_of(*data.text, scale);
        // A measurement counts only if it was made for the present text and scale; an older one
        // would give the box the height of earlier text.
        if (!data.measured || data.measured->key != key) return false;
        height = data.measured->height;
    }
    // Reached by an empty text and by a measured height of 0; both fall back to one line so the
    // box does not collapse to its insets.
    if (height == 0) {
        const std::optional<float> line = empty_line_height(*m, box, *region, data, scale);
        if (!line) return false;
        height = *line;
    }
    const EditBoxState* after = state_in(*m, box);
    if (after == nullptr) return true;
    // The insets are stored as left, right, top, bottom, so 2 and 3 are the vertical ones: a text
    // height of 36 with insets 4 and 6 gives 46.
    const float wanted = height + after->text_insets[2] + after->text_insets[3];
    layout::LayoutInput& input = m->layout_inputs[box];
    // Touching the layout only on a real change keeps repeated calls from queueing the frame again
    // and again.
    if (!same_bits(input.height, wanted)) {
        input.height = wanted;
        m->touch_layout_frame(box);
    }
    return true;
}

}  // namespace quarnel_ui::script::editbox::relayout
