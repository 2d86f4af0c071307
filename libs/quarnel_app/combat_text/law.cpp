/*
 * The first matching rule decides a spell hit's text, so 50 damage with 20 absorbed shows just
 * "50" and no "Absorb".
 */
#include "quarnel_app/combat_text/law.hpp"

#include <fmt/format.h>

namespace quarnel_app::combat_text::law {

std::optional<SpellText> spell_text(uint32_t amount, uint32_t absorbed, int32_t resisted, bool critical) {
    if (amount != 0) return SpellText{uint8_t(critical ? 2 : 0), fmt::to_string(amount)};
    if (absorbed != 0) return SpellText{1, "Absorb"};
    if (resisted > 0) return SpellText{3, "Resist"};
    return std::nullopt;
}

}  // namespace quarnel_app::combat_text::law
