// The pet bar and pet panel functions of the interface: the bar's slots, cooldowns and autocast,
// the pet orders, renaming, abandoning and dismissing, and the pet's happiness, loyalty,
// experience, training points, family, icon and diet.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::pet {

// Sets the 28 globals in their fixed order; the first failure stops it.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::pet
