// Bringing the resolved rectangles up to date before a frame's size or edges are read: the layout
// pass run over the model (nothing when no layout input moved since the last pass).
#pragma once

#include "quarnel_ui/script/model/fwd.hpp"

struct lua_State;

namespace quarnel_ui::script::object::layout_methods {

// Takes the model for writing, runs the layout pass and lets go.
void settle(lua_State* L);

// The layout pass over a model the caller holds.
void resolve_layout(model::Model& model);

}  // namespace quarnel_ui::script::object::layout_methods
