// Top-level frames: a frame that comes to the front of its strata when it is clicked, shown or
// dragged, but only when something of its strata actually covers it. The frame methods
// SetToplevel, IsToplevel, Raise and Lower, and the raise that pointer input, visibility changes,
// moving and sizing use.
#pragma once

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::object::toplevel {

// Into the frame method table at stack index `methods`: SetToplevel, IsToplevel, Raise, Lower.
Step install(lua_State* L, int methods);

// Raises the nearest top-level frame at or above `frame` (through its parents) when a visible
// frame of its strata at its level or above, not one of its descendants, overlaps its rectangle
// with a positive area: the levels of the strata are compacted and the top-level frame, with the
// children of its strata, moves to one above the highest. Brings the layout up to date first.
// True when a top-level frame was found (whether or not it moved), false otherwise. Never fails.
bool raise(model::Model& model, widget::FrameHandle frame);

}  // namespace quarnel_ui::script::object::toplevel
