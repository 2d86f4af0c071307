/*
 * Decides whether one spell's immunity auras cover another spell's effect, and uses that to tell
 * whether a cast is exempt from the crowd control on a unit. grants_immunity compares two
 * displays; cc_exemption runs it over the active auras of one kind, looking each up in the
 * catalog.
 */
#include "quarnel_formats/spells/immunity.hpp"

#include <algorithm>

#include "quarnel_formats/spells/catalog.hpp"

namespace quarnel_formats::spells::immunity {

bool grants_immunity(const SpellDisplay& aura_spell, const SpellDisplay& spell, size_t index) {
    // An index beyond the last effect is read as effect 2, keeping the array accesses in range.
    const size_t i = std::min<size_t>(index, 2);
    if ((aura_spell.attributes_ex & 0x8000) == 0) return false;
    if (spell.attributes & 0x20000000) return false;
    // A school of 32 or more would make the shift below undefined.
    const bool school_test = (spell.attributes_ex2 & 0x4000000) == 0 && spell.school < 32;
    for (size_t e = 0; e < 3; ++e) {
        if (aura_spell.effect_kinds[e] != 6) continue;
        const int32_t misc = aura_spell.effect_misc_values[e];
        // Any negative value becomes all ones, so in the school test it covers each school.
        const uint32_t v = misc < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(misc);
        switch (aura_spell.effect_aura_kinds[e]) {
            case 38:
                if (v == spell.effect_aura_kinds[i]) return true;
                break;
            case 39:
                if (school_test && ((v >> spell.school) & 1u)) return true;
                break;
            case 41:
                if (v == spell.dispel_type) return true;
                break;
            case 77:
                if (v == spell.mechanic || v == spell.effect_mechanics[i]) return true;
                break;
            default:
                break;
        }
    }
    return false;
}

CcExemption cc_exemption(const SpellDisplay& spell, std::span<const std::optional<uint32_t>> auras,
                         uint32_t aura_kind, const SpellCatalog* catalog) {
    CcExemption out;
    if (catalog == nullptr) return out;
    for (const auto& slot : auras) {
        if (!slot || *slot == 0) continue;
        const SpellDisplay* aura = catalog->get(*slot);
        if (aura == nullptr) continue;
        size_t first = 3;
        for (size_t e = 0; e < 3; ++e) {
            if (aura->effect_aura_kinds[e] == aura_kind) {
                first = e;
                break;
            }
        }
        for (size_t e = first; e < 3; ++e) {
            if (aura->effect_aura_kinds[e] != aura_kind) continue;
            // The roles turn round here: the spell being cast grants the immunity, and the active
            // aura is what it is tested against.
            if (!grants_immunity(spell, *aura, e)) {
                // The effect's own mechanic comes first; 0 falls back to that of the whole aura
                // spell. One uncovered effect ends the search as not exempt, even if earlier auras
                // were covered.
                const uint32_t m = aura->effect_mechanics[e] != 0 ? aura->effect_mechanics[e] : aura->mechanic;
                return {m, false};
            }
            out.exempt = true;
        }
    }
    return {0, out.exempt};
}

}  // namespace quarnel_formats::spells::immunity
