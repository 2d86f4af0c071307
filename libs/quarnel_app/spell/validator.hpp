// The range check of a cast bound to a unit: out of range (0x59) or too close (0x76).
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_app/spell/range_units.hpp"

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

}  // namespace quarnel_app::spell::validator
