// The open vendor as the game side stores it (its items and buyback items), and the repair costs of
// the player's worn and bagged items.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarnel_ui::script::merchant {

// The basic stats a vendor row may carry before the item's template has arrived.
struct MerchantItemStats {
    uint32_t quality = 0;
    uint32_t inventory_type = 0;
    uint32_t item_class = 0;
    uint32_t subclass = 0;
    float damage_min = 0;
    float damage_max = 0;
    uint32_t damage_school = 0;
    uint32_t delay_ms = 0;
    uint32_t armor = 0;
    uint32_t block = 0;
    bool operator==(const MerchantItemStats&) const = default;
};

// One vendor or buyback row.
struct MerchantItem {
    std::optional<std::string> name{};
    uint32_t item_id = 0;
    std::optional<MerchantItemStats> stats{};
    bool operator==(const MerchantItem&) const = default;
};

// The open vendor: its items and its buyback items, the first of each list is index 1.
struct MerchantState {
    std::vector<MerchantItem> items{};
    std::vector<MerchantItem> buyback{};
    bool operator==(const MerchantState&) const = default;
};

// What repairing an item costs, in copper; a missing entry costs nothing.
struct RepairCosts {
    std::map<uint32_t, uint32_t> equipped{};                     // by equipped slot id
    std::map<std::pair<int64_t, uint32_t>, uint32_t> bagged{};  // by (container id, 1-based slot)
    bool operator==(const RepairCosts&) const = default;

    uint32_t equipped_cost(uint32_t slot) const {
        const auto found = equipped.find(slot);
        return found == equipped.end() ? 0 : found->second;
    }
    uint32_t bag_cost(int64_t bag, uint32_t slot) const {
        const auto found = bagged.find({bag, slot});
        return found == bagged.end() ? 0 : found->second;
    }
};

}  // namespace quarnel_ui::script::merchant
