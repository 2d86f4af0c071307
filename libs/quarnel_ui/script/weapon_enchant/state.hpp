// The temporary enchantments on the player's weapons.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quarnel_ui::script::weapon_enchant {

struct WeaponEnchantState {};

}  // namespace quarnel_ui::script::weapon_enchant
