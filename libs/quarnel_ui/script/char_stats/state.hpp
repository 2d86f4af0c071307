// The character sheet's snapshots: combat statistics of the player and the pet, the inventory slots, alerts and repair requests.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "quarnel_ui/script/char_stats/records.hpp"

namespace quarnel_ui::script::char_stats {

struct CharStatsState {
    std::optional<UnitCombatStats> player{};  // absent until the game side stores one
    std::optional<UnitCombatStats> pet{};
    EquipmentSlots equipment{};  // the player's slots 0-23
    BankBagSlots bank_bags{};    // slots 64-69
    std::array<uint8_t, alert_count> alerts{};
    std::vector<uint32_t> inventory_repairs{};  // worn slot ids, in the order they were queued
};

}  // namespace quarnel_ui::script::char_stats
