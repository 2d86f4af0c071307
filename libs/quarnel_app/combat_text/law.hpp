// The rules that turn a hit's numbers into a floating combat text: which words or digits rise over
// the unit, and in which category (size, motion, lifetime and default colour).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quarnel_app::combat_text::law {

// One floating text and its category (0 plain damage, 1 an absorption, 2 critical damage, 3 miss
// and avoidance words).
struct SpellText {
    uint8_t category = 0;
    std::string text;
    bool operator==(const SpellText&) const = default;
};

// The text of spell damage or a periodic tick: the amount when any got through (critical in
// category 2), else "Absorb" when some was absorbed, else "Resist" when some was resisted; nothing
// when all three are zero or only extra damage from a vulnerability (a negative resist) is left.
std::optional<SpellText> spell_text(uint32_t amount, uint32_t absorbed, int32_t resisted, bool critical);

}  // namespace quarnel_app::combat_text::law
