// The open vendor as the game side stores it (its items and buyback items), the repair costs of
// the player's worn and bagged items, and the vendor requests the interface leaves for the game side.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarnel_ui::script::merchant {

// A summary of the item's template, copied once it has arrived.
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
    uint32_t sell_price = 0;  // copper
    bool operator==(const MerchantItemStats&) const = default;
};

// One vendor or buyback row.
struct MerchantItem {
    std::optional<std::string> name{};  // none until the template has arrived
    std::optional<std::string> texture{};
    std::optional<std::string> link{};  // vendor rows whose template has arrived; buyback rows carry none
    uint32_t item_id = 0;
    std::optional<MerchantItemStats> stats{};
    std::optional<uint32_t> max_stack{};  // vendor rows only
    uint32_t price = 0;     // copper per purchase (buyback rows: the price of buying back)
    uint32_t quantity = 1;  // items per purchase (buyback rows: the sold stack)
    int32_t available = 0;  // left at the vendor, -1 unlimited (buyback rows: 0)
    bool operator==(const MerchantItem&) const = default;
};

// The open vendor: its items and its buyback items, the first of each list is index 1.
struct MerchantState {
    std::vector<MerchantItem> items{};
    std::vector<MerchantItem> buyback{};
    bool can_repair = false;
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

// A purchase asked for by BuyMerchantItem: the script's index (from 1, unchecked) and quantity.
struct MerchantBuy {
    uint32_t index = 0;
    uint32_t quantity = 1;
    bool operator==(const MerchantBuy&) const = default;
};

}  // namespace quarnel_ui::script::merchant
