/*
 * Finds the rectangle that scroll frames leave visible for a given frame. scroll_clip_sources runs
 * first and its map is passed to effective_clip, which walks from the frame up through its parents
 * and intersects each rectangle it meets. Both only read the model, so the map is a snapshot and
 * has to be built again once frames, scroll children or resolved rectangles change.
 */
#include "quarnel_ui/script/clip.hpp"

#include <cmath>
#include <variant>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::clip {

namespace {

// The larger of two edges; a NaN side gives way to the other.
float clip_max_edge(float a, float b) {
    // Comparisons with NaN are false, so without these tests the result would depend on which side
    // held it. Two NaN sides give NaN.
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return a < b ? b : a;
}

float clip_min_edge(float a, float b) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return b < a ? b : a;
}

}  // namespace

layout::Rect intersect(const layout::Rect& a, const layout::Rect& b) {
    return layout::Rect{clip_max_edge(a.bottom, b.bottom), clip_max_edge(a.left, b.left),
                        clip_min_edge(a.top, b.top), clip_min_edge(a.right, b.right)};
}

ClipSources scroll_clip_sources(const model::Model& model) {
    ClipSources sources;
    for (auto [handle, frame] : model.arena.iter_frames()) {
        if (frame.kind != widget::FrameKind::ScrollFrame) continue;
        const auto* scroll = std::get_if<widget::kinds::ScrollFrameState>(&frame.state);
        if (scroll == nullptr || !scroll->scroll_child || !model.arena.is_live(*scroll->scroll_child)) continue;
        auto rect = model.frame_rects.find(handle);
        if (rect == model.frame_rects.end()) continue;
        sources.insert_or_assign(*scroll->scroll_child, rect->second);
    }
    return sources;
}

std::optional<layout::Rect> effective_clip(const model::Model& model, const ClipSources& sources, uint32_t index,
                                           uint32_t generation) {
    std::optional<layout::Rect> clip;
    if (sources.empty()) return clip;
    std::optional<widget::FrameHandle> at = widget::FrameHandle{index, generation};
    // The parent chain is acyclic (reparenting refuses cycles); the bound only guards a broken tree.
    for (size_t steps = 0; at && steps <= model.arena.frames.slots.size(); ++steps) {
        const widget::Frame* frame = model.arena.frame(*at);
        if (frame == nullptr) break;
        // The frame itself is looked up before its parents, so a scroll child is cut by its scroll
        // frame, while the scroll frame is not cut by its own rectangle.
        if (auto found = sources.find(*at); found != sources.end()) {
            clip = clip ? intersect(*clip, found->second) : found->second;
        }
        at = frame->parent;
    }
    return clip;
}

}  // namespace quarnel_ui::script::clip
