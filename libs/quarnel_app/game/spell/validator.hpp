// The range check of a cast bound to a unit: out of range (0x59) or too close (0x76).
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "quarnel_app/game/spell/range_units.hpp"

namespace quarnel_formats::spells {
class SpellCatalog;
}
namespace quarnel_app::spell::mods {
class SpellModifiers;
}

namespace quarnel_app::spell::validator {

inline constexpr uint8_t kOutOfRange = 0x59;
inline constexpr uint8_t kTooClose = 0x76;

struct RangePair {
    range_units::RangeFacts caster;
    range_units::RangeFacts target;
};

// Nothing when the spell has no range limit or the distance is not known; the maximum carries the
// player's range modifiers, the minimum never does.
std::optional<uint8_t> cast_range_refusal(const quarnel_formats::spells::SpellDisplay& spell,
                                          const quarnel_formats::spells::ranges::SpellRange* range,
                                          const RangePair& facts, bool distance_known, float squared_distance,
                                          const mods::SpellModifiers& modifiers);

// A crowd-control refusal: the code, and the mechanic of the aura that binds (0 for none).
struct CcRefusal {
    uint8_t code = 0;
    uint32_t mechanic = 0;
    bool operator==(const CcRefusal&) const = default;
};

// The caster's state that stops a cast: charm, stun, silence or pacify, fear, confusion, each
// unless the spell is exempt from every aura of that kind. Nothing when health is known and zero.
std::optional<CcRefusal> cast_cc_refusal(uint32_t unit_flags, std::optional<uint32_t> health, bool charmed_by_other,
                                         const quarnel_formats::spells::SpellDisplay* spell,
                                         std::span<const std::optional<uint32_t>> auras,
                                         const quarnel_formats::spells::SpellCatalog* catalog);

}  // namespace quarnel_app::spell::validator
