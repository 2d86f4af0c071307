/*
 * Stores the server's modifier totals in two tables indexed by mask bit and operation, and applies
 * them to a spell's numbers. Each `apply` form first checks that the spell belongs to the player's
 * class family, then sums the rows its family flags select, then runs an integer, double or
 * soft-float rule. When both sums are zero the value comes back unchanged. `class_family` must be
 * set by `track_class_family` before anything applies.
 */
#include "quarnel_app/session/spell/mods.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "quarnel_formats/spells/soft_float.hpp"
#include "quarnel_formats/spells/wrapping.hpp"

namespace quarnel_app::spell::mods {

namespace wrapping = quarnel_formats::spells::wrapping;

// The floor keeps a reduction beyond 100 percent from turning values negative: a sum of -150 gives
// 0, not -50.
int32_t Sums::factor() const { return std::max(wrapping::add(pct, 100), 0); }

int32_t int_rule(int32_t value, const Sums& sums) {
    // The flat part goes in before the percentage: 1500 with flat -200 and percentage -10 is 1300
    // * 90 / 100 = 1170. Even with extreme inputs the product fits in 64 bits, so only the final
    // result needs clamping.
    const int64_t r = (int64_t{value} + sums.flat) * sums.factor() / 100;
    return int32_t(std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
}

float float_rule(float value, const Sums& sums) {
    return float(double(sums.factor()) * (double(sums.flat) + double(value)) * kHundredth);
}

// Replaces the stored total instead of adding to it. The bounds check guards the array indexing
// below.
void SpellModifiers::set(bool is_flat, uint8_t bit, uint8_t operation, int32_t value) {
    if (bit >= kMaskBits || operation >= kOperations) {
        engine::log::warn("spell_mods: dropping an out-of-range {} modifier — mask bit {} (0..=63), op {} (0..=28), value {}",
                          is_flat ? "flat" : "pct", bit, operation, value);
        return;
    }
    (is_flat ? flat : pct)[bit][operation] = value;
}

bool SpellModifiers::applies(const SpellDisplay& spell) const {
    // Refusing family 0 also keeps spells without a family from matching a class family that is
    // still unknown.
    return spell.family != 0 && spell.family == class_family && (spell.attributes_ex3 & kIgnoresCasterMods) == 0;
}

// Does not check `applies`; the `apply` forms do that first. A caller using the sums directly must
// check for itself.
Sums SpellModifiers::sums(const SpellDisplay& spell, uint8_t operation) const {
    Sums s;
    if (operation >= kOperations) return s;
    for (uint8_t i = 0; i < kMaskBits; ++i) {
        if ((spell.family_flags >> i & 1u) == 0) continue;
        s.flat = wrapping::add(s.flat, flat[i][operation]);
        s.pct = wrapping::add(s.pct, pct[i][operation]);
    }
    return s;
}

int32_t SpellModifiers::apply(const SpellDisplay& spell, uint8_t operation, int32_t value) const {
    if (!applies(spell) || operation >= kOperations) return value;
    const Sums s = sums(spell, operation);
    return s.any() ? int_rule(value, s) : value;
}

float SpellModifiers::apply_float(const SpellDisplay& spell, uint8_t operation, float value) const {
    if (!applies(spell) || operation >= kOperations) return value;
    const Sums s = sums(spell, operation);
    return s.any() ? float_rule(value, s) : value;
}

float SpellModifiers::apply_soft(const SpellDisplay& spell, uint8_t operation, float value) const {
    if (!applies(spell) || operation >= kOperations) return value;
    const Sums s = sums(spell, operation);
    return s.any() ? quarnel_formats::spells::soft_float::modify(value, s.flat, s.factor()) : value;
}

std::pair<uint32_t, uint32_t> SpellModifiers::spell_cooldowns(const SpellDisplay& spell,
                                                              uint32_t extra_category_ms) const {
    const uint32_t own = spell.recovery_ms;
    // A sum that overflows saturates; read as a signed number it is then negative and ends as 0.
    const uint32_t category = extra_category_ms > UINT32_MAX - spell.category_recovery_ms
                                  ? UINT32_MAX
                                  : extra_category_ms + spell.category_recovery_ms;
    int64_t own_ms = own;
    // The own time keeps its unsigned value unless modifiers apply, while a category time above
    // 2147483647 turns negative here.
    int64_t category_ms = int32_t(category);
    if (applies(spell)) {
        // Both times get the same operation separately: 8000 and 8000 with a flat sum of -2000
        // give 6000 each.
        own_ms = apply(spell, kOpCooldown, int32_t(std::min<uint32_t>(own, INT32_MAX)));
        category_ms = apply(spell, kOpCooldown, int32_t(category));
    }
    // A flat reduction can pass zero, as with 0 and -1000; without the floor the unsigned cast
    // would make that a huge cooldown.
    return {uint32_t(std::max<int64_t>(own_ms, 0)), uint32_t(std::max<int64_t>(category_ms, 0))};
}

std::optional<std::pair<float, float>> SpellModifiers::min_max_range(
    const SpellDisplay& spell, const quarnel_formats::spells::ranges::SpellRange* range,
    const quarnel_formats::spells::ranges::RangeBody& caster,
    const quarnel_formats::spells::ranges::RangeTargets& targets) const {
    auto r = quarnel_formats::spells::ranges::min_max_range(spell, range, caster, targets);
    // Either bit of the mask is enough to keep the catalog's maximum.
    if (r && (spell.attributes & kKeepsRange) == 0) r->second = apply_float(spell, kOpRange, r->second);
    return r;
}

std::pair<uint64_t, bool> SpellModifiers::diff(const SpellModifiers& other) const {
    uint64_t mask = 0;
    for (uint8_t i = 0; i < kMaskBits; ++i)
        if (flat[i] != other.flat[i] || pct[i] != other.pct[i]) mask |= uint64_t{1} << i;
    return {mask, class_family != other.class_family};
}

void track_class_family(engine::Option<engine::Res<entities::chr_classes::ChrClassTable>> classes,
                        engine::Query<const quarnel_app::net::ObjectStore&, engine::With<quarnel_app::net::SelfPlayer>> player,
                        engine::ResMut<SpellModifiers> mods) {
    if (!classes) return;
    for (auto [store] : player) {
        const auto class_id = store.fields.unit_class();
        // While the class is unreadable the last known family stays in force. Only the first
        // matching player is looked at.
        if (!class_id) return;
        const uint32_t family = (*classes)->table.spell_family(*class_id);
        if (mods.get().class_family != family) mods->class_family = family;
        return;
    }
}

// With the family back at 0 nothing applies until `track_class_family` reads the class again.
void clear_on_world_enter(engine::ResMut<SpellModifiers> mods) { mods->reset(); }

}  // namespace quarnel_app::spell::mods
