// The innkeeper's functions of the interface: whether a hearthstone bind offer waits, and the
// player's confirmation of it, counted for the game side.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::binder {

// Sets ConfirmBinder and CheckBinderDist in that order; the first failure ends it.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::binder
