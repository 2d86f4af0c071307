// Inventory-type and spell-school keys of the item tooltips.
#include "quarnel_ui/script/tooltip_item/names.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script/item_stats/item_stats.hpp"

namespace quarnel_ui::script::tooltip_item::names {

std::optional<std::string_view> invtype_key(uint32_t inventory_type) {
    // GetItemInfo's equip locations, less the two kinds tooltips do not name: bags and quivers.
    constexpr uint32_t bag = 18;
    constexpr uint32_t quiver = 27;
    if (inventory_type == bag || inventory_type == quiver) return std::nullopt;
    const std::string_view key = item_stats::equip_location(inventory_type);
    if (key.empty()) return std::nullopt;
    return key;
}

std::optional<std::string> school_key(uint32_t school) {
    if (school < 1 || school > 6) return std::nullopt;
    return "SPELL_SCHOOL" + std::to_string(school) + "_CAP";
}

}  // namespace quarnel_ui::script::tooltip_item::names
