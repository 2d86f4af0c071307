/*
 * Decides whether a cast is refused, first by distance and separately by the caster's condition,
 * and returns a code or nothing. The range check holds a squared distance against limits taken
 * from the modifiers. The crowd-control check climbs a fixed ladder of states, asking for each one
 * that is set whether the spell is exempt; the first that still binds gives the answer. No state
 * is kept between calls.
 */
#include "quarnel_app/game/spell/validator.hpp"

#include <initializer_list>

#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_formats/spells/immunity.hpp"

namespace quarnel_app::spell::validator {

// Both limits are inclusive and compared as squares: with min 8 and max 25, a squared distance of
// 625 passes, 626 is out of range and 63 is too close.
std::optional<uint8_t> cast_range_refusal(const quarnel_formats::spells::SpellDisplay& spell,
                                          const quarnel_formats::spells::ranges::SpellRange* range,
                                          const RangePair& facts, bool distance_known, float squared_distance,
                                          const mods::SpellModifiers& modifiers) {
    const auto caster = facts.caster.body().value_or(quarnel_formats::spells::ranges::RangeBody{});
    const auto r = modifiers.min_max_range(spell, range, caster, {facts.target.body(), std::nullopt});
    if (!r || !distance_known) return std::nullopt;
    const auto [min, max] = *r;
    if (squared_distance > max * max) return kOutOfRange;
    // Without the first test a negative minimum would square into a real limit.
    if (min > 0 && squared_distance < min * min) return kTooClose;
    return std::nullopt;
}

namespace detail {

// One rung's aura test over its kinds: the first kind present decides. Absent, or exempt from
// every aura of that kind: passes; else binding with the aura's mechanic.
struct Bind {
    bool binds = false;
    uint32_t mechanic = 0;
};
Bind aura_test(const quarnel_formats::spells::SpellDisplay* spell, std::span<const std::optional<uint32_t>> auras,
               const quarnel_formats::spells::SpellCatalog* catalog, std::initializer_list<uint32_t> kinds) {
    // With nothing to look up, the state binds under its plain code, so a null spell is never
    // exempt.
    if (!spell || !catalog || auras.empty()) return {true, 0};
    // The order of kinds matters: an exemption on an earlier kind ends the test, even if a later
    // kind would bind. A kind giving neither exemption nor mechanic passes on to the next.
    for (const uint32_t kind : kinds) {
        const auto r = quarnel_formats::spells::immunity::cc_exemption(*spell, auras, kind, catalog);
        if (r.exempt) return {false, 0};
        if (r.mechanic != 0) return {true, r.mechanic};
    }
    return {true, 0};
}

// A known mechanic replaces the state's own code: 0x64 with mechanic 12 becomes {0x8d, 12}, with
// mechanic 0 it stays {0x64, 0}.
std::optional<CcRefusal> rung(uint8_t code, const Bind& b) {
    if (!b.binds) return std::nullopt;
    if (b.mechanic == 0) return CcRefusal{code, 0};
    return CcRefusal{0x8d, b.mechanic};
}

}  // namespace detail

std::optional<CcRefusal> cast_cc_refusal(uint32_t unit_flags, std::optional<uint32_t> health, bool charmed_by_other,
                                         const quarnel_formats::spells::SpellDisplay* spell,
                                         std::span<const std::optional<uint32_t>> auras,
                                         const quarnel_formats::spells::SpellCatalog* catalog) {
    // Unknown health does not end the check; only a known zero does.
    if (health && *health == 0) return std::nullopt;
    const auto test = [&](std::initializer_list<uint32_t> kinds) { return detail::aura_test(spell, auras, catalog, kinds); };
    if (charmed_by_other)
        if (auto r = detail::rung(0x14, test({6, 177, 2}))) return r;
    if (unit_flags & 0x00040000)
        if (auto r = detail::rung(0x64, test({12}))) return r;
    // Without a spell this is 0, so neither of the next two states is tested.
    const uint32_t prevention = spell ? spell->prevention_type : 0;
    if ((unit_flags & 0x00002000) && prevention == 1) {
        if (auto r = detail::rung(0x60, test({27, 12, 60}))) return r;
    } else if ((unit_flags & 0x00020000) && prevention == 2) {
        if (auto r = detail::rung(0x5a, test({25, 12, 60}))) return r;
    }
    if (unit_flags & 0x00800000)
        if (auto r = detail::rung(0x1e, test({7}))) return r;
    if (unit_flags & 0x00400000)
        if (auto r = detail::rung(0x16, test({5}))) return r;
    return std::nullopt;
}

}  // namespace quarnel_app::spell::validator
