// Immunities between spells: whether one spell's apply-aura effects make its bearer immune to an
// effect of another, and whether crowd control of a kind on a unit blocks a cast or the cast is
// exempt from it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "quarnel_formats/spells/display.hpp"

namespace quarnel_formats::spells {
class SpellCatalog;
}

namespace quarnel_formats::spells::immunity {

// True when an apply-aura effect (kind 6) of `aura_spell` grants immunity to effect `index` of
// `spell` (indexes above 2 read as 2).
bool grants_immunity(const SpellDisplay& aura_spell, const SpellDisplay& spell, size_t index);

struct CcExemption {
    uint32_t mechanic = 0;  // non-zero: the blocking effect's mechanic, else its spell's
    bool exempt = false;
    bool operator==(const CcExemption&) const = default;
};

// `auras`: the unit's 48 aura slots in slot order (absent or 0 for an empty slot).
CcExemption cc_exemption(const SpellDisplay& spell, std::span<const std::optional<uint32_t>> auras,
                         uint32_t aura_kind, const SpellCatalog* catalog);

}  // namespace quarnel_formats::spells::immunity
