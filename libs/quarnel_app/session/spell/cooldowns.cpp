/*
 * Builds one record per cooldown event, keeps the records in a flat list and answers queries by
 * scanning it. Each start, seed and server message fills in its own timers and identifiers, then
 * hands the record to `add`, which drops empty ones, prunes finished ones and appends. `info`
 * reads the list without changing it and reports the matching timer with the longest time left.
 * The caller passes in the current time, so calls that belong together should share one `now`.
 * `revision` and `expiries` let a caller notice changes without comparing records.
 */
#include "quarnel_app/session/spell/cooldowns.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_protocol/messages/pvp.hpp"
#include "quarnel_protocol/messages/spells.hpp"

namespace quarnel_app::spell::cooldowns {

namespace trace = quarnel_assets::trace;

Duration from_ms(uint32_t ms) { return std::chrono::milliseconds(ms); }

// Truncates to whole milliseconds: 1.9 ms gives 1, and a remainder under 1 ms gives 0, so `info`
// can report ready just before the record counts as finished. Negative durations give 0.
uint32_t to_ms(Duration d) {
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    return uint32_t(std::clamp<int64_t>(ms, 0, std::numeric_limits<uint32_t>::max()));
}

Duration Timer::remaining(Instant now) const {
    const Instant end = start + duration;
    return end > now ? Duration(end - now) : Duration::zero();
}

// A held record never finishes, even with all its timers run out, so `prune` leaves it in place;
// `clear_spell` or `wipe` takes it out.
bool Record::finished(Instant now) const {
    return !on_hold && own.ran_out(now) && category_timer.ran_out(now) && gcd.ran_out(now);
}

// Moves the start from the steady clock to the interface clock by its distance from now: started 2
// s ago with the interface clock at 100.0 gives 98000 ms.
std::optional<CooldownInfo::UiTriple> CooldownInfo::ui_triple(Instant now, double ui_now_seconds) const {
    if (remaining_ms == 0) return std::nullopt;
    // Negative when `start` lies ahead of now: the interface start then lies ahead too.
    const double since = std::chrono::duration<double>(now - start).count();
    const double ms = std::round((ui_now_seconds - since) * 1000.0);
    int64_t start_ms = 0;
    // Converting a NaN or an out-of-range double to an integer is undefined, so these cases are
    // settled before the cast below.
    if (std::isnan(ms))
        start_ms = 0;
    else if (ms >= 9223372036854775807.0)
        start_ms = std::numeric_limits<int64_t>::max();
    else if (ms <= -9223372036854775808.0)
        start_ms = std::numeric_limits<int64_t>::min();
    else
        start_ms = int64_t(ms);
    return UiTriple{start_ms, duration_ms, enabled};
}

namespace detail {

bool held_while_active(const SpellDisplay* spell) { return spell && (spell->attributes & kHeldWhileActive) != 0; }

// All three timers start at the same instant, and a time of 0 makes a timer that has already run
// out. Identifiers, flags and the hold are left at their defaults for the caller to fill in.
Record timed(Instant now, uint32_t own_ms, uint32_t category_ms, uint32_t gcd_ms) {
    Record r;
    r.own = Timer{now, from_ms(own_ms)};
    r.category_timer = Timer{now, from_ms(category_ms)};
    r.gcd = Timer{now, from_ms(gcd_ms)};
    return r;
}

}  // namespace detail

bool Cooldowns::add(Record record, Instant now, bool count) {
    const bool empty = record.own.duration == Duration::zero() && record.category_timer.duration == Duration::zero() &&
                       record.gcd.duration == Duration::zero();
    // A held record is kept even without any duration, because `has_on_hold_record` must still
    // find it.
    if (empty && !record.on_hold) return false;
    // Pruning on each append keeps the list from collecting finished records. It can advance
    // `expiries` even when `count` is false.
    prune(now);
    records.push_back(record);
    if (count) ++revision;
    return true;
}

void Cooldowns::start_spell(uint32_t spell_id, const SpellDisplay& spell, uint32_t extra_category_ms, Instant now,
                            const mods::SpellModifiers* modifiers) {
    uint32_t own = spell.recovery_ms;
    // Tests for overflow before adding, since an unsigned sum would wrap round to a short
    // cooldown.
    uint32_t category = extra_category_ms > std::numeric_limits<uint32_t>::max() - spell.category_recovery_ms
                            ? std::numeric_limits<uint32_t>::max()
                            : extra_category_ms + spell.category_recovery_ms;
    // The modifiers start again from the spell's own times and the extra time, so both values
    // computed above are replaced, not adjusted further.
    if (modifiers) std::tie(own, category) = modifiers->spell_cooldowns(spell, extra_category_ms);
    Record r = detail::timed(now, own, category, 0);
    r.spell = spell_id;
    r.category = spell.category;
    r.category_flagged = spell.category_flag;
    r.on_hold = detail::held_while_active(&spell);
    add(r, now, true);
}

void Cooldowns::start_item(uint32_t item_entry, const quarnel_protocol::messages::items::ItemUseSpell& entry,
                           const SpellDisplay* spell, Instant now) {
    // A negative template time means "use the spell's own", while 0 is a real value and stays 0.
    // Without a spell row, a negative time becomes 0.
    const uint32_t own = entry.cooldown_ms >= 0 ? uint32_t(entry.cooldown_ms) : spell ? spell->recovery_ms : 0;
    const uint32_t category = entry.category_cooldown_ms >= 0 ? uint32_t(entry.category_cooldown_ms)
                              : spell                         ? spell->category_recovery_ms
                                                              : 0;
    Record r = detail::timed(now, own, category, 0);
    r.spell = entry.spell_id;
    r.item = item_entry;
    r.category = entry.category;
    // The spell's flag describes the spell's own category, so it carries over only when the
    // template names the same one.
    r.category_flagged = spell && spell->category == entry.category && spell->category_flag;
    r.on_hold = detail::held_while_active(spell);
    add(r, now, true);
}

void Cooldowns::start_gcd(uint32_t spell_id, const SpellDisplay& spell, Instant now,
                          const mods::SpellModifiers* modifiers) {
    if (spell.start_recovery_category == 0 && spell.start_recovery_ms == 0) return;
    // Capped so that the signed value cannot turn negative. With modifiers, 1500 ms and a
    // percentage sum of -20 give 1200 ms.
    int32_t time = int32_t(std::min<uint32_t>(spell.start_recovery_ms, std::numeric_limits<int32_t>::max()));
    if (modifiers) time = modifiers->apply(spell, mods::kOpGlobalCooldown, time);
    // Modifiers can bring the time to zero or below; no record is made then, and the cast below
    // never sees a negative number.
    if (time <= 0) return;
    if (trace::enabled_for("cd"))
        trace::line("cd", fmt::format("arm-gcd spell={} gcdcat={} dur={}ms (cast-send)", spell_id,
                                      spell.start_recovery_category, time));
    Record r = detail::timed(now, 0, 0, uint32_t(time));
    r.spell = spell_id;
    r.gcd_category = spell.start_recovery_category;
    r.on_hold = detail::held_while_active(&spell);
    add(r, now, true);
}

void Cooldowns::seed_initial(const quarnel_protocol::messages::spells::SpellCooldown& entry, Instant now) {
    Record r = detail::timed(now, entry.cooldown_ms, entry.category_cooldown_ms, 0);
    r.spell = entry.spell;
    r.item = entry.item;
    // The wire sets the category's top bit; the category itself is the rest.
    r.category = entry.category & 0x7FFFu;
    add(r, now, true);
}

void Cooldowns::seed_pet(const quarnel_protocol::messages::pvp::PetSpellCooldown& entry, const SpellDisplay* spell,
                         Instant now) {
    // Bit 27 of the category time is a marker, not part of the time.
    Record r = detail::timed(now, entry.cooldown_ms, entry.category_cooldown_ms & ~0x08000000u, 0);
    r.spell = entry.spell;
    r.category = entry.category;
    r.category_flagged = spell && spell->category_flag;
    // Not counted in `revision`, though the record is stored and pruned like the others.
    add(r, now, false);
}

void Cooldowns::apply_wire_cooldown(uint32_t spell_id, uint32_t wire_ms, const SpellDisplay* spell, Instant now) {
    Record r;
    if (!spell) {
        r = detail::timed(now, wire_ms, 0, 0);
    } else {
        // A nonzero time from the server sets only the spell's own timer; 0 means the catalog's
        // own and category times. With neither a row nor a time, the record is empty and `add`
        // drops it.
        r = wire_ms != 0 ? detail::timed(now, wire_ms, 0, 0)
                         : detail::timed(now, spell->recovery_ms, spell->category_recovery_ms, 0);
        r.category = spell->category;
        r.category_flagged = spell->category_flag;
        // A held spell gets no global timer here; other spells get the catalog's, without
        // modifiers.
        if (detail::held_while_active(spell)) {
            r.on_hold = true;
        } else {
            r.gcd = Timer{now, from_ms(spell->start_recovery_ms)};
            r.gcd_category = spell->start_recovery_category;
        }
    }
    r.spell = spell_id;
    add(r, now, true);
}

void Cooldowns::apply_wire_item_cooldown(uint32_t item_entry, uint32_t spell_id, Instant now) {
    // The category stays 0 and unflagged, so only a query for this same spell and item pair sees
    // the cooldown.
    Record r;
    r.own = Timer{now, kWireItemCooldown};
    r.category_timer = Timer{now, Duration::zero()};
    r.gcd = Timer{now, Duration::zero()};
    r.spell = spell_id;
    r.item = item_entry;
    add(r, now, true);
}

// Removes whole records, category and global timers included, and also those the same spell left
// under an item.
void Cooldowns::clear_spell(uint32_t spell_id) {
    if (std::erase_if(records, [&](const Record& r) { return r.spell == spell_id; }) != 0) ++revision;
}

void Cooldowns::clear_gcd(uint32_t spell_id, Instant now) {
    bool changed = false;
    // The global timer is zeroed in place because the same record may still carry own or category
    // time. The prune below then removes records left with nothing running.
    for (Record& r : records) {
        if (r.spell != spell_id || r.gcd.duration == Duration::zero()) continue;
        r.gcd_category = 0;
        r.gcd = Timer{now, Duration::zero()};
        changed = true;
    }
    if (!changed) return;
    if (trace::enabled_for("cd")) trace::line("cd", fmt::format("clear-gcd spell={} (cast-fail)", spell_id));
    prune(now);
    ++revision;
}

void Cooldowns::prune(Instant now) {
    // Counts prunes that removed something, not the records removed.
    if (std::erase_if(records, [&](const Record& r) { return r.finished(now); }) != 0) ++expiries;
}

bool Cooldowns::sweep_pending(Instant now) const {
    return std::ranges::any_of(records, [&](const Record& r) { return r.finished(now); });
}

bool Cooldowns::has_on_hold_record(uint32_t spell_id, uint32_t item_entry, uint32_t category) const {
    return std::ranges::any_of(records, [&](const Record& r) {
        if (!r.on_hold) return false;
        if (r.spell == spell_id && r.item == item_entry) return true;
        // Category 0 means no category and must not match other records without one; a record
        // whose category timer is empty does not hold its category either.
        return category != 0 && r.category == category && r.category_timer.duration != Duration::zero();
    });
}

CooldownInfo Cooldowns::info(uint32_t spell_id, uint32_t item_entry, const SpellDisplay* spell, Instant now) const {
    CooldownInfo best{now, 0, 0, true};
    // Only the first effect kind is tested; such a spell reports ready whatever the list holds.
    if (spell && (spell->effect_kinds[0] == kEffectNoCooldownA || spell->effect_kinds[0] == kEffectNoCooldownB))
        return best;
    const uint32_t category = spell ? spell->category : 0;
    const uint32_t gcd_category = spell ? spell->start_recovery_category : 0;
    Duration best_left = Duration::zero();
    // Ties keep the earlier candidate: only a strictly longer remaining time replaces it.
    auto offer = [&](const Timer& t, bool held) {
        // A held timer has not begun to count down, so its full duration is what remains. A held
        // 10 s timer therefore beats a running one with 8 s left, and the result has `enabled`
        // false.
        const Duration left = held ? t.duration : t.remaining(now);
        if (left <= best_left) return;
        best_left = left;
        best = CooldownInfo{t.start, to_ms(left), to_ms(t.duration), !held};
    };
    for (const Record& r : records) {
        // The item must match as well, so an item's own cooldown does not show on a query for the
        // plain spell with item 0. Global timers are offered as running even from a held record.
        if (r.spell == spell_id && r.item == item_entry) offer(r.own, r.on_hold);
        if ((r.category != 0 && r.category == category) || r.category_flagged) offer(r.category_timer, r.on_hold);
        // Both categories may be 0: a global cooldown without a category blocks every spell without one.
        if (r.gcd_category == gcd_category && r.gcd.duration != Duration::zero()) offer(r.gcd, false);
    }
    return best;
}

void Cooldowns::wipe() {
    if (records.empty()) return;
    records.clear();
    ++revision;
}

}  // namespace quarnel_app::spell::cooldowns
