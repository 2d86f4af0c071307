// The temporary enchantments on the player's weapons.
#pragma once

#include <cstdint>
#include <optional>

namespace quarnel_ui::script::weapon_enchant {

// The temporary enchantment of one weapon.
struct WeaponEnchant {
    std::optional<uint64_t> remaining_ms;
    uint32_t charges = 0;
    bool operator==(const WeaponEnchant&) const = default;
};

struct WeaponEnchantState {
    std::optional<WeaponEnchant> main_hand;
    std::optional<WeaponEnchant> off_hand;
};

}  // namespace quarnel_ui::script::weapon_enchant
