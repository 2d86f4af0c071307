// Clipping by scroll frames: a scroll frame cuts its scroll child, and everything under that child,
// to its own rectangle; nested scroll frames cut to the intersection. The draw extraction and the
// pointer hit tests read the same rules.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_ui::script::clip {

// Scroll child -> the resolved rectangle of the scroll frame showing it.
using ClipSources = std::unordered_map<widget::FrameHandle, layout::Rect>;

// Every live scroll frame (arena slot order) with a live scroll child and a resolved rectangle maps
// that child to its rectangle; a later scroll frame showing the same child replaces the earlier one.
ClipSources scroll_clip_sources(const model::Model& model);

// The intersection of the rectangles that the frame and its live ancestors contribute as keys of
// `sources`; none when none contributes (or the handle is stale). An empty or inverted result is
// returned as it is.
std::optional<layout::Rect> effective_clip(const model::Model& model, const ClipSources& sources, uint32_t index,
                                           uint32_t generation);

// The intersection of two rectangles: the larger bottom and left, the smaller top and right; where
// one side of a comparison is NaN the other side is kept.
layout::Rect intersect(const layout::Rect& a, const layout::Rect& b);

}  // namespace quarnel_ui::script::clip
