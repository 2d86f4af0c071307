/*
 * Decides whether a spell or a use item could be cast right now, from the player's fields and the
 * inputs the caller gathered. The cost is worked out in 64 bits and compared with the matching
 * power. The equipment test has one body, fits, behind two entry points that differ in how they
 * look up item templates. spell_usable refuses at the first failed condition and looks at power
 * last; item_usable adds the item's own cooldown and then hands over to it.
 */
#include "quarnel_app/game/spell/usable.hpp"

#include <algorithm>
#include <limits>

#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::spell::usable {

namespace detail {

// Holds the value to the 32-bit range but keeps it in 64 bits, leaving room for the multiplication
// by the modifier factor that follows.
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

// Fields not yet known count as 0, so an unknown level is treated as level 0.
uint32_t power_cost(const SpellDisplay& spell, const ObjectFields& player, const mods::SpellModifiers& modifiers) {
    return power_cost_at(spell, player.unit_level().value_or(0), spell.base_level, player.unit_base_mana().value_or(0),
                         player.unit_base_health().value_or(0), modifiers);
}

uint32_t power_cost_at(const SpellDisplay& spell, int64_t level, int64_t from_level, uint32_t base_mana,
                       uint32_t base_health, const mods::SpellModifiers& modifiers) {
    // The stored type is read as signed, because health costs use -2.
    const auto power_type = static_cast<int32_t>(spell.power_type);
    int64_t base = 0;
    if (spell.mana_cost_percent != 0) {
        switch (power_type) {
            case 0: base = base_mana; break;
            case 1: base = 1000; break;
            case 2:
            case 3: base = 100; break;
            case -2: base = base_health; break;
            // For any other power type the base stays 0, so the percentage adds nothing and only
            // the flat and per-level parts remain.
            default: break;
        }
    }
    // Example: level 20 counted from 10, 2 per level, flat cost 30 and 10 percent of 500 base mana
    // give 20 + 30 + 50 = 100. A level below from_level makes the first part negative and lowers
    // the cost.
    int64_t cost = (level - from_level) * static_cast<int64_t>(spell.mana_cost_per_level) +
                   static_cast<int64_t>(spell.mana_cost) +
                   static_cast<int64_t>(spell.mana_cost_percent) * base / 100;
    cost = detail::clamp_i32(cost);
    if (modifiers.applies(spell)) {
        const auto sums = modifiers.sums(spell, detail::kCostOp);
        // The flat sum is added before the percentage: cost 100, flat -10 and factor 80 give 80 *
        // 90 / 100 = 72.
        if (sums.any()) cost = detail::clamp_i32(int64_t{sums.factor()} * (cost + sums.flat) / 100);
    }
    // Modifiers or a low level can push the cost below zero; converting that directly would wrap
    // to a huge unsigned number.
    return cost < 1 ? 0 : static_cast<uint32_t>(cost);
}

bool can_afford(const SpellDisplay& spell, const ObjectFields& player, const mods::SpellModifiers& modifiers) {
    const auto power_type = static_cast<int32_t>(spell.power_type);
    const uint32_t amount = power_type < 0 ? player.unit_health().value_or(0)
                                           : player.unit_power(static_cast<uint8_t>(power_type)).value_or(0);
    // Holding exactly the cost is enough, for health as well.
    return amount >= power_cost(spell, player, modifiers);
}

namespace detail {

using Template = std::function<const quarnel_protocol::messages::items::ItemInfo*(uint32_t entry, uint64_t guid)>;

using DisarmedSlot = std::function<std::optional<uint8_t>()>;

// Template and disarm lookups come in as callables, so the cached and the querying entry points
// share these rules, and neither lookup runs when the first test already answers.
bool fits(const SpellDisplay& spell, const ObjectFields& player, const StoreOf& store_of, const Template& template_of,
          const DisarmedSlot& disarmed_slot) {
    // No class, no subclass mask, or a spell aimed at an item: nothing worn has to match. For an
    // enchant, item_fits tests the same class fields against the picked item instead.
    if (static_cast<int32_t>(spell.equipped_item_class) < 0 || spell.equipped_item_subclass_mask == 0 ||
        (spell.target_flags & detail::kTargetsItem) != 0)
        return true;
    uint8_t first = 0, last = 22;
    // One of these bits narrows the search to a single slot, 15 or 16; if both are set, 15 wins.
    // Otherwise slots 0 to 22 are searched and one match is enough.
    if (spell.attributes_ex3 & detail::kMainHandOnly) first = last = 15;
    else if (spell.attributes_ex3 & detail::kOffHandOnly) first = last = 16;
    const std::optional<uint8_t> disarmed = disarmed_slot();
    for (int slot = first; slot <= last; ++slot) {
        if (disarmed && slot == *disarmed) continue;
        const auto guid = player.player_inv_slot(static_cast<uint8_t>(slot));
        if (!guid || *guid == 0) continue;
        const ObjectFields* item = store_of ? store_of(*guid) : nullptr;
        // A filled slot whose item is unknown accepts at once, without looking at later slots. The
        // same holds below for missing fields and a missing template.
        if (!item) return true;
        const auto entry = item->object_entry();
        const auto durability = item->item_durability();
        if (!entry || !durability) return true;
        const auto* info = template_of(*entry, *guid);
        if (!info) return true;
        // Durability 0 means broken only if the item has a maximum: 0 of 60 is broken, 0 of 0 is
        // not.
        const bool broken = *durability == 0 && item->item_max_durability().value_or(0) != 0;
        const bool subclass_ok = info->subclass < 32 && ((spell.equipped_item_subclass_mask >> info->subclass) & 1) != 0;
        if (info->class_ == spell.equipped_item_class && (info->flags & detail::kTemplateUnusable) == 0 && !broken &&
            subclass_ok)
            return true;
    }
    return false;
}

}  // namespace detail

bool equipped_item_fits_cached(const SpellDisplay& spell, const ObjectFields& player, const StoreOf& store_of,
                               const items::Items& items) {
    // Reads held templates only and takes no command queue, so this variant has no way to send a
    // query.
    return detail::fits(spell, player, store_of, [&](uint32_t entry, uint64_t) { return items.template_cached(entry); },
                        [&] { return items::disarmed_equipment_slot_cached(player, store_of, items); });
}

bool equipped_item_fits(const SpellDisplay& spell, const ObjectFields& player, const StoreOf& store_of,
                        const items::Items& items, quarnel_app::net::NetCommands* commands) {
    return detail::fits(spell, player, store_of,
                        [&](uint32_t entry, uint64_t guid) { return items.template_of(entry, guid, commands); },
                        [&] { return items::disarmed_equipment_slot(player, store_of, items, commands); });
}

Usability spell_usable(uint32_t spell_id, const SpellDisplay& spell, const UsableInputs& in, const items::Items& items) {
    constexpr Usability kNo{false, false};
    // Comes before the player test, so a spell with this first effect is usable even when no
    // player fields are given.
    if (spell.effect_kinds[0] == 47) return {true, false};
    if (!in.player) return kNo;
    const ObjectFields& me = *in.player;
    if (me.is_dead_or_ghost() && (spell.attributes & 0x00800000) == 0) return kNo;
    // Without a carried map every count is 0, so any spell that needs a reagent or totem is
    // refused.
    const auto carried = [&](uint32_t entry) -> uint32_t {
        if (!in.carried) return 0;
        const auto it = in.carried->find(entry);
        return it == in.carried->end() ? 0 : it->second;
    };
    for (const auto& r : spell.reagents)
        if (r.item != 0 && carried(r.item) < r.count) return kNo;
    // A totem only has to be present, whereas a reagent must reach its count; an id of 0 marks an
    // unused entry in both lists.
    for (const uint32_t totem : spell.totems)
        if (totem != 0 && carried(totem) == 0) return kNo;
    if (!equipped_item_fits(spell, me, in.store_of, items, in.commands)) return kNo;
    if ((spell.attributes_ex & (0x00100000 | 0x00400000)) && me.player_combo_points().value_or(0) == 0) return kNo;
    if (!spell.usable_in_form(me.unit_shapeshift_form(), in.form_is_stance)) return kNo;
    if ((spell.attributes & 0x20000) && !me.unit_is_stealthed()) return kNo;
    if ((spell.attributes & 0x10000000) && (me.unit_flags() & 0x80000)) return kNo;
    const auto aura_bit = [](const ObjectFields& u, uint32_t state) {
        // States count from 1: state 1 is bit 0 and state 32 is bit 31. State 0 would make the
        // shift count wrap, so both callers test for nonzero first.
        return state <= 32 && ((u.unit_aura_state() >> (state - 1)) & 1) != 0;
    };
    if (spell.caster_aura_state != 0 && !aura_bit(me, spell.caster_aura_state)) return kNo;
    if (spell.target_aura_state != 0) {
        if (!in.target || !aura_bit(*in.target, spell.target_aura_state)) return kNo;
        const uint32_t implicit = spell.effect_targets_a[0];
        // An unknown reaction counts as 3, which is below the required 4 and refuses.
        if (implicit == 21 && in.target_reaction.value_or(3) < 4) return kNo;
        if (implicit == 6 && !in.target_attackable) return kNo;
    }
    // Item id 0 asks about the spell cast on its own; item_usable makes its own check with the
    // item's id, and does so without this attribute.
    if ((spell.attributes & 0x02000000) && in.cooldowns && in.cooldowns->has_on_hold_record(spell_id, 0, spell.category))
        return kNo;
    static const mods::SpellModifiers kNoModifiers;
    // Must stay last: the short-of-power answer promises that everything else passed.
    if (!can_afford(spell, me, in.modifiers ? *in.modifiers : kNoModifiers)) return {false, true};
    return {true, false};
}

Usability item_usable(uint32_t item_entry, const quarnel_protocol::messages::items::ItemUseSpell* slot,
                      bool usable_at_all, const UsableInputs& inputs,
                      const quarnel_formats::spells::SpellCatalog* catalog, const items::Items& items) {
    if (!usable_at_all) return {false, false};
    if (!slot) return {true, false};
    const auto* spell = catalog ? catalog->get(slot->spell_id) : nullptr;
    // The slot's own category takes precedence over the spell's, so an item can share a cooldown
    // group the spell itself is not in.
    const uint32_t category = slot->category != 0 ? slot->category : (spell ? spell->category : 0);
    if (inputs.cooldowns && inputs.cooldowns->has_on_hold_record(slot->spell_id, item_entry, category))
        return {false, false};
    if (!spell) return {false, false};
    // From here the item obeys the spell's full rules, including reagents, form and power.
    return spell_usable(slot->spell_id, *spell, inputs, items);
}

}  // namespace quarnel_app::spell::usable
