/*
 * Picks one combat-text event for a melee result: the victim state decides first, then the damage
 * that got through, then the hit_info bits of a hit without damage. Every path yields an event.
 */
#include "quarnel_app/combat_log/text.hpp"

#include <fmt/format.h>

namespace quarnel_app::combat_log::text {

namespace {

ui_unit::CombatTextEvent bare(const char* kind) { return {std::nullopt, std::nullopt, kind}; }
ui_unit::CombatTextEvent with(const char* kind, uint32_t value, std::optional<uint32_t> extra = std::nullopt) {
    return {fmt::to_string(value), extra ? std::optional(fmt::to_string(*extra)) : std::nullopt, kind};
}

}  // namespace

std::optional<ui_unit::CombatTextEvent> melee_center_text(uint32_t hit_info, uint32_t victim_state, uint32_t damage,
                                                          uint32_t absorbed, uint32_t resisted, uint32_t blocked) {
    switch (victim_state) {
        case 2: return bare("DODGE");
        case 3: return bare("PARRY");
        case 5: return bare("BLOCK");
        case 6: return bare("EVADE");
        case 7: return bare("IMMUNE");
        case 8: return bare("DEFLECT");
        default: break;
    }
    // The first non-zero reduction wins, ahead of the critical bit 0x80: damage 120 with 30
    // blocked and 10 absorbed gives BLOCK with "120" and "30", and the absorbed 10 is not shown.
    if (damage > 0) {
        if (resisted >= 1) return with("RESIST", damage, resisted);
        if (blocked != 0) return with("BLOCK", damage, blocked);
        if (absorbed != 0) return with("ABSORB", damage, absorbed);
        return with((hit_info & 0x80) ? "DAMAGE_CRIT" : "DAMAGE", damage);
    }
    // Without damage only the bits count, not the absorbed or resisted amounts.
    if (hit_info & 0x20) return bare("ABSORB");
    if (hit_info & 0x40) return bare("RESIST");
    return bare("MISS");
}

}  // namespace quarnel_app::combat_log::text
