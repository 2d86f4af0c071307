// The item methods of the tooltip method table.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::tooltip_item {

// Creates the module's tooltip methods and sets them, in their order, into the method table at
// stack index `methods`; the first error ends it (the methods set before it stay).
Step install_methods(lua_State* L, int methods);

}  // namespace quarnel_ui::script::tooltip_item
