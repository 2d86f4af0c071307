/*
 * Keeps the list of cooldown records. Each start builds a record from the spell or the item entry
 * and passes it to add, while the clears erase records or zero their global part. The revision
 * rises with every start and with each clear that changed something, so a reader can compare it to
 * notice changes.
 */
#include "quarnel_app/spell/cooldowns.hpp"

#include <algorithm>

#include "quarnel_app/spell/mods.hpp"

namespace quarnel_app::spell::cooldowns {

namespace detail {
// The spell's first attribute word: the cooldown is held while the spell is active.
constexpr uint32_t kHeldWhileActive = 0x02000000;
}  // namespace detail

// A spell cast directly has item 0, so its record stays apart from the same spell used through an
// item.
void Cooldowns::add(Record record) {
    // One record per spell and item: a new start replaces the old one.
    std::erase_if(records, [&](const Record& r) { return r.spell == record.spell && r.item == record.item; });
    records.push_back(record);
    ++revision;
}

void Cooldowns::start_spell(uint32_t spell_id, const SpellDisplay& spell, uint32_t extra_category_ms, Instant now,
                            const mods::SpellModifiers* modifiers) {
    Record r;
    r.start = now;
    if (modifiers) {
        std::tie(r.own_ms, r.category_ms) = modifiers->spell_cooldowns(spell, extra_category_ms);
    } else {
        r.own_ms = spell.recovery_ms;
        // Capped instead of wrapping: with a recovery of 5000, any extra above UINT32_MAX - 5000
        // gives UINT32_MAX.
        r.category_ms = extra_category_ms > UINT32_MAX - spell.category_recovery_ms
                            ? UINT32_MAX
                            : extra_category_ms + spell.category_recovery_ms;
    }
    r.spell = spell_id;
    r.category = spell.category;
    r.category_flagged = spell.category_flag;
    r.on_hold = (spell.attributes & detail::kHeldWhileActive) != 0;
    add(r);
}

void Cooldowns::start_item(uint32_t item_entry, const quarnel_protocol::messages::items::ItemSpellEntry& entry,
                           const SpellDisplay* spell, Instant now) {
    Record r;
    r.start = now;
    // A negative time falls back to the spell's own, or 0 without a spell; an explicit 0 is kept.
    r.own_ms = entry.cooldown_ms >= 0 ? uint32_t(entry.cooldown_ms) : (spell ? spell->recovery_ms : 0);
    r.category_ms = entry.category_cooldown_ms >= 0 ? uint32_t(entry.category_cooldown_ms)
                                                    : (spell ? spell->category_recovery_ms : 0);
    r.spell = entry.spell_id;
    r.item = item_entry;
    r.category = entry.category;
    // The spell's flag counts only if the entry names the same category.
    r.category_flagged = spell && spell->category == entry.category && spell->category_flag;
    r.on_hold = spell && (spell->attributes & detail::kHeldWhileActive) != 0;
    add(r);
}

void Cooldowns::clear_spell(uint32_t spell_id) {
    if (std::erase_if(records, [&](const Record& r) { return r.spell == spell_id; }) != 0) ++revision;
}

// The record itself stays, so its own and category times are kept.
void Cooldowns::clear_gcd(uint32_t spell_id, Instant) {
    bool changed = false;
    for (auto& r : records)
        if (r.spell == spell_id && r.gcd_ms != 0) {
            r.gcd_category = 0;
            r.gcd_ms = 0;
            changed = true;
        }
    if (changed) ++revision;
}

}  // namespace quarnel_app::spell::cooldowns
