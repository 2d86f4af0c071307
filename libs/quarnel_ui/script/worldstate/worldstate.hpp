// The world-state functions of the interface: how many world-state rows there are and, for each,
// its state, texts, icons and extended states. The game side stores the rows; a change queues
// "UPDATE_WORLD_STATES" for the host's next tick.
#pragma once

#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/script/worldstate/state.hpp"

struct lua_State;

namespace quarnel_ui::script::worldstate {

inline constexpr const char* kUpdateWorldStates = "UPDATE_WORLD_STATES";

// Sets GetNumWorldStateUI and GetWorldStateUIInfo in that order; the first failure ends it.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::worldstate
