// The character sheet's records as the game side stores them: one unit's combat statistics, one
// worn, bank, bank-bag or key-ring slot as the interface sees it, the inspected player's
// equipment, and the numbering of the inventory slot ids.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/char_stats/fwd.hpp"
#include "quarnel_ui/script/container/state.hpp"

namespace quarnel_ui::script::char_stats {

// The combat statistics of one unit, built by the game side; the Lua functions only pass the
// stored values through. The empty record has every field 0, no off-hand weapon, no wand and a
// damage multiplier of 1.
struct UnitCombatStats {
    int32_t main_hand_skill = 0;
    int32_t main_hand_skill_mod = 0;
    int32_t off_hand_skill = 0;
    int32_t off_hand_skill_mod = 0;
    int32_t ranged_skill = 0;
    int32_t ranged_skill_mod = 0;
    int32_t defense = 0;
    int32_t defense_mod = 0;
    std::array<int32_t, 5> stats{};  // the effective primary statistics, in the unit's stat-field order
    std::array<int32_t, 5> stat_pos{};
    std::array<int32_t, 5> stat_neg{};
    std::array<int32_t, 7> resistances{};  // index 0 is armour
    std::array<int32_t, 7> resistance_pos{};
    std::array<int32_t, 7> resistance_neg{};
    float min_damage = 0.0f;
    float max_damage = 0.0f;
    float min_off_hand_damage = 0.0f;
    float max_off_hand_damage = 0.0f;
    int32_t physical_bonus_pos = 0;
    int32_t physical_bonus_neg = 0;
    float damage_percent = 1.0f;
    uint32_t attack_speed_ms = 0;
    // The unit's off-hand attack time whatever the off hand holds; the interface only shows it
    // when off_hand_is_weapon is set.
    uint32_t off_hand_speed_ms = 0;
    int32_t attack_power = 0;
    int32_t attack_power_pos = 0;
    int32_t attack_power_neg = 0;
    int32_t ranged_attack_power = 0;
    int32_t ranged_attack_power_pos = 0;
    int32_t ranged_attack_power_neg = 0;
    uint32_t ranged_speed_ms = 0;
    float min_ranged_damage = 0.0f;
    float max_ranged_damage = 0.0f;
    float dodge_chance = 0.0f;  // percent
    float parry_chance = 0.0f;
    float block_chance = 0.0f;
    bool off_hand_is_weapon = false;
    bool has_wand = false;
    bool operator==(const UnitCombatStats&) const = default;
};

// One occupied inventory slot. Views are copied out whole when read.
struct InvSlotView {
    std::optional<uint64_t> lifetime_ms{};  // remaining lifetime of an expiring item
    std::vector<uint8_t> equip_slots{};     // the equipment slot ids the item can be worn in
    std::vector<container::EnchantView> enchants{};
    std::optional<std::string> texture{};  // inventory icon path
    std::optional<std::string> name{};     // display name, random-property suffix included
    std::optional<std::string> link{};
    std::optional<std::string> creator{};
    bool is_container = false;
    uint32_t contained_count = 0;  // a bag showing its contents' count: the sum of their stacks
    bool has_durability = false;   // both values known and the maximum not 0
    uint32_t durability = 0;
    uint32_t max_durability = 0;
    uint32_t item_id = 0;  // 0: no item
    uint32_t count = 0;    // stack count (1 for a stack count of 0)
    uint32_t quality = 0;  // 0-6; 0 when unknown
    uint32_t flags = 0;    // the item object's flags: see broken_flag and no_alert_flag
    bool usable = false;
    bool soulbound = false;
    bool locked = false;  // held by a pending operation

    // The view of a bag, bank or key-ring slot: no lifetime, no equipment slots, no contained
    // count, no flags; the name is the bracketed text of the link.
    static InvSlotView from_container_slot(const container::ContainerSlot& slot);

    bool operator==(const InvSlotView&) const = default;
};

// The item object's flag bits the slot functions read.
inline constexpr uint32_t broken_flag = 16;
inline constexpr uint32_t no_alert_flag = 8;  // exempt from durability alerts

// The inventory slot ids.
namespace slot {
inline constexpr uint32_t ammo = 0;
inline constexpr uint32_t head = 1;
inline constexpr uint32_t neck = 2;
inline constexpr uint32_t shoulder = 3;
inline constexpr uint32_t shirt = 4;
inline constexpr uint32_t chest = 5;
inline constexpr uint32_t waist = 6;
inline constexpr uint32_t legs = 7;
inline constexpr uint32_t feet = 8;
inline constexpr uint32_t wrist = 9;
inline constexpr uint32_t hands = 10;
inline constexpr uint32_t finger1 = 11;
inline constexpr uint32_t finger2 = 12;
inline constexpr uint32_t trinket1 = 13;
inline constexpr uint32_t trinket2 = 14;
inline constexpr uint32_t back = 15;
inline constexpr uint32_t main_hand = 16;
inline constexpr uint32_t off_hand = 17;
inline constexpr uint32_t ranged = 18;
inline constexpr uint32_t tabard = 19;
inline constexpr uint32_t first_bag = 20;  // the four bag slots are 20-23
inline constexpr uint32_t last_bag = 23;
inline constexpr uint32_t first_bank = 40;  // bank slots 1-24; the bank is container -1
inline constexpr uint32_t last_bank = 63;
inline constexpr uint32_t first_bank_bag = 64;  // the six bank bag slots
inline constexpr uint32_t last_bank_bag = 69;
inline constexpr uint32_t first_key_ring = 82;  // key ring slots 1-32; the key ring is container -2
inline constexpr uint32_t last_key_ring = 113;
}  // namespace slot

inline constexpr int64_t bank_container = -1;
inline constexpr int64_t key_ring_container = -2;

// equipment_slot_count, bank_bag_slot_count and the EquipmentSlots and BankBagSlots arrays they size
// come from char_stats/fwd.hpp.
inline constexpr std::size_t alert_count = 12;  // 11 durability alerts, then ammunition

// The inventory alert levels.
inline constexpr uint8_t alert_none = 0;
inline constexpr uint8_t alert_damaged = 3;  // for ammunition: running low
inline constexpr uint8_t alert_broken = 4;

// The inspected player's equipment.
struct InspectView {
    EquipmentSlots slots{};  // equipment slots 0-23
    std::string unit{};      // the token it was inspected under, as given to NotifyInspect
    uint64_t guid = 0;
    bool operator==(const InspectView&) const = default;
};

}  // namespace quarnel_ui::script::char_stats
