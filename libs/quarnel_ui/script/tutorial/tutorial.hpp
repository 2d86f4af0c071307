// The tutorial flag functions of the interface: TutorialsEnabled, FlagTutorial, ClearTutorials
// and ResetTutorials.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::tutorial {

// Sets the four globals in that order; the first failure stops it.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::tutorial
