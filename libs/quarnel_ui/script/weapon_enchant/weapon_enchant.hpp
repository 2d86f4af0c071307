// GetWeaponEnchantInfo: the temporary enchantments on the two weapons.
#pragma once

#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/script/weapon_enchant/state.hpp"

struct lua_State;

namespace quarnel_ui::script::weapon_enchant {

// Sets the module's Lua globals in their order; the first failure ends it.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::weapon_enchant
