// Bringing the resolved rectangles up to date before a frame's size or edges are read. Until the
// incremental layout of the interface lands, this is a least pass: whenever anything that can move
// a frame changed since the last pass, every live frame's anchors, size and effective scale go to
// the solver, and every attached region is placed against the result.
#pragma once

#include "quarnel_ui/script/model/fwd.hpp"

struct lua_State;

namespace quarnel_ui::script::object::layout_methods {

// Takes the model for writing, brings `frame_rects` and `region_rects` up to date and lets go.
void settle(lua_State* L);

// The pass itself over a model the caller holds: nothing when the layout epoch has not moved since
// the last pass; otherwise a full solve that replaces both rectangle maps, queues the size changes
// of the frames watched for them and marks the epoch resolved.
void resolve_layout(model::Model& model);

}  // namespace quarnel_ui::script::object::layout_methods
