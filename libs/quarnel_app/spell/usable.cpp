/*
 * Answers whether the player could pay for a spell and has the equipment it asks for, from data
 * already held. can_afford compares the matching power with power_cost, which works in 64 bits and
 * clamps to the 32-bit range after each stage. The equipment check walks the inventory slots and
 * stops at the first item that fits or cannot be judged.
 */
#include "quarnel_app/spell/usable.hpp"

#include <algorithm>
#include <limits>

#include "quarnel_app/items/items.hpp"
#include "quarnel_app/spell/mods.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::spell::usable {

namespace detail {

int64_t clamp_i32(int64_t v) {
    return std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

// Spell modifier operation 14: power cost.
constexpr uint8_t kCostOp = 14;
constexpr uint32_t kMainHandOnly = 0x400;      // fourth attribute word
constexpr uint32_t kOffHandOnly = 0x01000000;  // fourth attribute word
constexpr uint32_t kTargetsItem = 0x10;        // target mask
constexpr uint32_t kTemplateUnusable = 0x10;   // item template flags

}  // namespace detail

uint32_t power_cost(const SpellDisplay& spell, const ObjectFields& player, const mods::SpellModifiers& modifiers) {
    const int64_t level = player.unit_level().value_or(0);
    const auto power_type = static_cast<int32_t>(spell.power_type);
    int64_t base = 0;
    if (spell.mana_cost_percent != 0) {
        switch (power_type) {
            case 0: base = player.unit_base_mana().value_or(0); break;
            case 1: base = 1000; break;
            case 2:
            case 3: base = 100; break;
            case -2: base = player.unit_base_health().value_or(0); break;
            default: break;
        }
    }
    // Level 20, base level 10, 2 per level, flat cost 30 and 5 percent of a base of 1000 give 20 +
    // 30 + 50 = 100. A level below the base level lowers the cost.
    int64_t cost = (level - static_cast<int64_t>(spell.base_level)) * static_cast<int64_t>(spell.mana_cost_per_level) +
                   static_cast<int64_t>(spell.mana_cost) +
                   static_cast<int64_t>(spell.mana_cost_percent) * base / 100;
    cost = detail::clamp_i32(cost);
    if (modifiers.applies(spell)) {
        const auto sums = modifiers.sums(spell, detail::kCostOp);
        // The flat part is added before the percentage: cost 100 with flat -10 and factor 90 gives
        // 81.
        if (sums.any()) cost = detail::clamp_i32(int64_t{sums.factor()} * (cost + sums.flat) / 100);
    }
    return cost < 1 ? 0 : static_cast<uint32_t>(cost);
}

bool can_afford(const SpellDisplay& spell, const ObjectFields& player, const mods::SpellModifiers& modifiers) {
    const auto power_type = static_cast<int32_t>(spell.power_type);
    // A negative type must not reach the cast to uint8_t, so it reads health instead.
    const uint32_t amount = power_type < 0 ? player.unit_health().value_or(0)
                                           : player.unit_power(static_cast<uint8_t>(power_type)).value_or(0);
    return amount >= power_cost(spell, player, modifiers);
}

bool equipped_item_fits_cached(const SpellDisplay& spell, const ObjectFields& player, const StoreOf& store_of,
                               const items::Items& items, int disarmed) {
    // Read as signed, a class of 0xFFFFFFFF is -1 and means no requirement.
    if (static_cast<int32_t>(spell.equipped_item_class) < 0 || spell.equipped_item_subclass_mask == 0 ||
        (spell.target_flags & detail::kTargetsItem) != 0)
        return true;
    uint8_t first = 0, last = 22;
    // Either flag narrows the walk to one slot, and main hand wins if both are set.
    if (spell.attributes_ex3 & detail::kMainHandOnly) first = last = 15;
    else if (spell.attributes_ex3 & detail::kOffHandOnly) first = last = 16;
    for (int slot = first; slot <= last; ++slot) {
        // The default of -1 matches no slot.
        if (slot == disarmed) continue;
        const auto guid = player.player_inv_slot(static_cast<uint8_t>(slot));
        if (!guid || *guid == 0) continue;
        const ObjectFields* item = store_of ? store_of(*guid) : nullptr;
        if (!item) return true;
        const auto entry = item->object_entry();
        const auto durability = item->item_durability();
        if (!entry || !durability) return true;
        const auto* info = items.template_cached(*entry);
        if (!info) return true;
        // An item whose maximum durability is 0 or unknown does not count as broken.
        const bool broken = *durability == 0 && item->item_max_durability().value_or(0) != 0;
        // The limit keeps the shift within 32 bits; subclass 7 tests mask bit 0x80.
        const bool subclass_ok = info->subclass < 32 && ((spell.equipped_item_subclass_mask >> info->subclass) & 1) != 0;
        if (info->class_ == spell.equipped_item_class && (info->flags & detail::kTemplateUnusable) == 0 && !broken &&
            subclass_ok)
            return true;
    }
    return false;
}

}  // namespace quarnel_app::spell::usable
