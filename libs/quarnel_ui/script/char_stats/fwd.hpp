// The character sheet's records by name, with the slot arrays sized by their counts, for headers
// that pass them without reading them (the interface host). The records are defined in
// char_stats/records.hpp.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

namespace quarnel_ui::script::char_stats {

struct UnitCombatStats;
struct InvSlotView;
struct InspectView;

inline constexpr std::size_t equipment_slot_count = 24;  // ids 0-23
inline constexpr std::size_t bank_bag_slot_count = 6;    // ids 64-69

using EquipmentSlots = std::array<std::optional<InvSlotView>, equipment_slot_count>;
using BankBagSlots = std::array<std::optional<InvSlotView>, bank_bag_slot_count>;

}  // namespace quarnel_ui::script::char_stats
