// The helm and cloak display functions of the interface.
#pragma once

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/script/worn_display/state.hpp"

struct lua_State;

namespace quarnel_ui::script::worn_display {

// Sets the module's Lua globals in their order; the first failure ends it.
Step install(lua_State* L);

// A wish to show or hide a piece: stored at once and queued for the game side, unless the piece
// already shows that way.
void want(model::Model& model, WornDisplay piece, bool shown);

// ShowHelm's argument as a flag: nil false, booleans as they are, numbers unless 0, a string false
// only when it reads as the number 0, anything else true. Index 0 or past the top counts as nil.
bool shown_arg(lua_State* L, int index);

}  // namespace quarnel_ui::script::worn_display
