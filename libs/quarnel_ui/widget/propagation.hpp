// What the tree's propagating operations hand back: the frames whose effective visibility changed,
// in the order they changed (each frame before its descendants), so that their show and hide
// handlers run once the tree is consistent again. The operations themselves are members of
// `WidgetArena` (widget.hpp) and live in propagation.cpp.
#pragma once

#include <vector>

#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_ui::widget {

using ChangeList = std::vector<FrameHandle>;

// The texts of the broken invariants the propagations stop on.
inline constexpr const char* dead_node_in_propagation = "live node in propagation";
inline constexpr const char* dead_new_parent = "live new parent";
inline constexpr const char* dead_new_owner = "live new owner";

}  // namespace quarnel_ui::widget
