// Inventory-type and spell-school keys of the item tooltips.
#include "quarnel_ui/script/tooltip_item/names.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarnel_ui::script::tooltip_item::names {

namespace item_names_detail {

// By inventory type; the empty entries have no key.
constexpr std::array<std::string_view, 29> kInvtypeKeys{
    "",
    "INVTYPE_HEAD",
    "INVTYPE_NECK",
    "INVTYPE_SHOULDER",
    "INVTYPE_BODY",
    "INVTYPE_CHEST",
    "INVTYPE_WAIST",
    "INVTYPE_LEGS",
    "INVTYPE_FEET",
    "INVTYPE_WRIST",
    "INVTYPE_HAND",
    "INVTYPE_FINGER",
    "INVTYPE_TRINKET",
    "INVTYPE_WEAPON",
    "INVTYPE_SHIELD",
    "INVTYPE_RANGED",
    "INVTYPE_CLOAK",
    "INVTYPE_2HWEAPON",
    "",  // bags have no key on tooltips
    "INVTYPE_TABARD",
    "INVTYPE_ROBE",
    "INVTYPE_WEAPONMAINHAND",
    "INVTYPE_WEAPONOFFHAND",
    "INVTYPE_HOLDABLE",
    "INVTYPE_AMMO",
    "INVTYPE_THROWN",
    "INVTYPE_RANGEDRIGHT",
    "",  // nor quivers
    "INVTYPE_RELIC",
};

}  // namespace item_names_detail

std::optional<std::string_view> invtype_key(uint32_t inventory_type) {
    if (inventory_type >= item_names_detail::kInvtypeKeys.size()) return std::nullopt;
    const std::string_view key = item_names_detail::kInvtypeKeys[inventory_type];
    if (key.empty()) return std::nullopt;
    return key;
}

std::optional<std::string> school_key(uint32_t school) {
    if (school < 1 || school > 6) return std::nullopt;
    return "SPELL_SCHOOL" + std::to_string(school) + "_CAP";
}

}  // namespace quarnel_ui::script::tooltip_item::names
