// The instance functions of the interface: whether the player is inside an instance and of which
// kind, whether instance resets may be offered, and the counted requests to reset instances, which
// the game side takes and sends.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::instance {

// Sets IsInInstance, CanShowResetInstances and ResetInstances in that order; the first failure ends it.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::instance
