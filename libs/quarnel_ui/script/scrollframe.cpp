// Scroll frames: the subtree walks behind the scroll ranges, the scroll state accessor and the
// scroll events.
#include "quarnel_ui/script/scrollframe.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::scrollframe {

namespace span_detail {

// Merges one rectangle into the running span along the chosen axis. With a span of 500 to 300, a
// rectangle from 350 to 120 leaves high at 500 and pulls low down to 120.
void widen_span(std::optional<Span>& span, const layout::Rect& rect, bool vertical) {
    const float high = vertical ? rect.top : rect.right;
    const float low = vertical ? rect.bottom : rect.left;
    // The first rectangle sets both edges. Starting from a zero span instead would stretch content
    // lying between 300 and 500 down to 0 and inflate the range.
    if (!span) {
        span = Span{high, low};
        return;
    }
    span->high = std::max(span->high, high);
    span->low = std::min(span->low, low);
}

// A region with no entry in region_data counts as shown; only an entry whose hidden flag is set
// leaves it out.
bool region_shown(const model::Model& model, RegionHandle region) {
    const auto data = model.region_data.find(region);
    return data == model.region_data.end() || !data->second.hidden;
}

// Scale divisor: a magnitude below one millionth counts as 1.
float usable_scale(float scale) { return std::fabs(scale) < 0.000001f ? 1.0f : scale; }

}  // namespace span_detail

// The starting frame is tested for liveness but not for visibility, so a hidden scroll child still
// yields a span. Below it, visibility decides.
std::optional<Span> subtree_span(const model::Model& model, FrameHandle frame, bool vertical) {
    if (!model.arena.is_live(frame)) return std::nullopt;
    std::optional<Span> span;
    // An explicit stack keeps a deep tree off the call stack; the merge does not hang on the order.
    std::vector<FrameHandle> pending{frame};
    // No visited set is kept, so the walk ends only because the child lists form a tree.
    while (!pending.empty()) {
        const FrameHandle current = pending.back();
        pending.pop_back();
        const widget::Frame* record = model.arena.frame(current);
        if (!record) continue;
        // A frame without a rectangle adds nothing itself, yet its regions and children are still
        // walked.
        if (auto rect = model.frame_rects.find(current); rect != model.frame_rects.end()) {
            span_detail::widen_span(span, rect->second, vertical);
        }
        for (const RegionHandle region : record->regions) {
            if (!model.arena.is_live(region) || !span_detail::region_shown(model, region)) continue;
            if (auto rect = model.region_rects.find(region); rect != model.region_rects.end()) {
                span_detail::widen_span(span, rect->second, vertical);
            }
        }
        for (const FrameHandle child : record->children) {
            const widget::Frame* child_record = model.arena.frame(child);
            // Leaving a hidden child off the stack drops everything below it as well, whatever the
            // flags of its own descendants.
            if (child_record && child_record->visible) pending.push_back(child);
        }
    }
    return span;
}

// Methods of other kinds may ask too: each missing piece answers 0 instead of raising, which
// get_range relies on.
float scroll_range(const model::Model& model, FrameHandle frame, bool vertical) {
    const widget::Frame* record = model.arena.frame(frame);
    if (!record || record->kind != widget::FrameKind::ScrollFrame) return 0;
    const auto* state = std::get_if<ScrollFrameState>(&record->state);
    if (!state || !state->scroll_child) return 0;
    const widget::Frame* child = model.arena.frame(*state->scroll_child);
    if (!child) return 0;
    const auto rect = model.frame_rects.find(frame);
    if (rect == model.frame_rects.end()) return 0;
    const float extent = vertical ? rect->second.top - rect->second.bottom : rect->second.right - rect->second.left;
    const auto span = subtree_span(model, *state->scroll_child, vertical);
    if (!span) return 0;
    // Each length is divided by the effective scale of its own frame before the subtraction. A
    // child span of 900 at scale 1.5 gives 600, a window of 400 at scale 1 stays 400, and the
    // range is 200.
    const float child_scale = span_detail::usable_scale(child->effective_scale);
    const float frame_scale = span_detail::usable_scale(record->effective_scale);
    const float range = (span->high - span->low) / child_scale - extent / frame_scale;
    // Not positive (a child inside the window), or NaN: no range.
    return range > 0 ? range : 0.0f;
}

// Returns handles, not records, so update_scroll_child_rect can release the model and then measure
// each text.
std::vector<RegionHandle> subtree_font_strings(const model::Model& model, FrameHandle frame) {
    std::vector<RegionHandle> found;
    if (!model.arena.is_live(frame)) return found;
    std::vector<FrameHandle> pending{frame};
    while (!pending.empty()) {
        const FrameHandle current = pending.back();
        pending.pop_back();
        const widget::Frame* record = model.arena.frame(current);
        if (!record) continue;
        for (const RegionHandle region : record->regions) {
            const widget::Region* region_record = model.arena.region(region);
            if (region_record && region_record->kind == widget::region_kind::font_string) found.push_back(region);
        }
        // Children go on the stack last first, so that they come off in child order (depth first).
        for (auto child = record->children.rbegin(); child != record->children.rend(); ++child) {
            const widget::Frame* child_record = model.arena.frame(*child);
            if (child_record && child_record->visible) pending.push_back(*child);
        }
    }
    return found;
}

// The reference points into the frame's record, so it is good only while the caller holds the
// model; with_scroll keeps the model through its operation for that reason.
ScrollFrameState& scroll_state_or_raise(lua_State* L, model::Model& model, FrameHandle frame) {
    widget::Frame* record = model.arena.frame_mut(frame);
    // The code below dereferences the record without another test, so it depends on raise not
    // returning.
    if (!record) object::raise(L, stale_message);
    auto* state = std::get_if<ScrollFrameState>(&record->state);
    if (record->kind != widget::FrameKind::ScrollFrame || !state) object::raise(L, not_scroll_message);
    return *state;
}

// The handler runs Lua, which may call back into methods that borrow the model, hence the rule
// that the caller has let go of it. The span refers to the local argument, which outlives the
// call.
void fire_scroll(lua_State* L, ids::ScriptId frame, std::string_view handler, float offset) {
    const types::ScriptValue argument = types::ScriptValue(static_cast<double>(offset));
    Step fired = event::fire_widget_handler(L, frame, handler, std::span<const types::ScriptValue>(&argument, 1));
    // The model is borrowed only here, after the handler has ended.
    if (!fired) model::borrow_mut(L)->record_script_error(std::move(fired.error().message));
}

}  // namespace quarnel_ui::script::scrollframe
