// Sizes, scale and rectangles of frames and regions as scripts see them: SetWidth, SetHeight,
// GetWidth, GetHeight, GetEffectiveScale, GetLeft, GetRight, GetTop, GetBottom and GetCenter, and
// the install of every layout method (anchors included) into the method tables. Frame reads first
// bring the layout up to date; region reads take what the last pass left.
#pragma once

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::object::layout_methods {

// Into the frame method table at `frame_methods`, on the frame side of the shared names: SetPoint,
// ClearAllPoints, GetPoint, GetNumPoints, SetAllPoints, SetWidth, SetHeight, GetWidth, GetHeight,
// GetCenter; then GetEffectiveScale as a plain method; then GetLeft, GetRight, GetTop, GetBottom.
Step install(lua_State* L, int frame_methods);

// Into the region method table at `region_methods`, on the region side: SetWidth, SetHeight,
// GetWidth, GetHeight, GetLeft, GetRight, GetTop, GetBottom, GetParent and GetCenter. The region
// layout install calls it beside its anchor methods.
Step install_region_sizes(lua_State* L, int region_methods);

// The frame's effective scale, 1 for a stale handle or a magnitude below 1e-6.
float eff_scale(const model::Model& model, widget::FrameHandle frame);
// The effective scale of the region's owning frame by the same rule; 1 for a stale region.
float owner_scale(const model::Model& model, widget::RegionHandle region);
// A frame's width (`horizontal`) or height in its own units: its resolved span divided by its
// effective scale, else its set size, else 0.
float size_read(const model::Model& model, widget::FrameHandle frame, bool horizontal);

}  // namespace quarnel_ui::script::object::layout_methods
