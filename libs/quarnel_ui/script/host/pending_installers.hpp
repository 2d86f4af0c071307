// The install steps whose modules are not built yet: each is a named installer that does nothing
// and succeeds, so the step table keeps its full order while the modules arrive one by one. A module
// that arrives takes its declaration and definition out of here into its own files.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::simplehtml { Step install(lua_State* L); }
