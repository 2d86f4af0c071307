/*
 * Checks a squared distance against the spell's modified range and returns a refusal code, or
 * nothing if the cast may go on.
 */
#include "quarnel_app/spell/validator.hpp"

#include "quarnel_app/spell/mods.hpp"

namespace quarnel_app::spell::validator {

std::optional<uint8_t> cast_range_refusal(const quarnel_formats::spells::SpellDisplay& spell,
                                          const quarnel_formats::spells::ranges::SpellRange* range,
                                          const RangePair& facts, bool distance_known, float squared_distance,
                                          const mods::SpellModifiers& modifiers) {
    // A caster without a body gets a default one, while a missing target body is passed on as
    // empty.
    const auto caster = facts.caster.body().value_or(quarnel_formats::spells::ranges::RangeBody{});
    const auto r = modifiers.min_max_range(spell, range, caster, {facts.target.body(), std::nullopt});
    if (!r || !distance_known) return std::nullopt;
    const auto [min, max] = *r;
    // A maximum of 30 refuses above 900, so exactly 30 is still in range.
    if (squared_distance > max * max) return kOutOfRange;
    if (min > 0 && squared_distance < min * min) return kTooClose;
    return std::nullopt;
}

}  // namespace quarnel_app::spell::validator
