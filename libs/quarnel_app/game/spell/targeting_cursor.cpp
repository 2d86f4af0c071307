/*
 * Works out how large a ground spell's reticle is and whether the point under it can be reached.
 * Both take the spell's row and the player's modifiers as arguments and change no state.
 */
#include <algorithm>

#include "quarnel_app/game/spell/cast_target.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_formats/spells/radius.hpp"

namespace quarnel_app::spell::targeting::cursor {

namespace detail {
// The spell modifiers' radius operation.
constexpr uint8_t kRadiusOp = 6;
constexpr float kMaxRadius = 20.0f;
}  // namespace detail

float ground_cast_radius(const ui_action::Spells* spells, const quarnel_formats::spells::radius::SpellRadiusCatalog* radii,
                         uint32_t spell, uint32_t level, const mods::SpellModifiers& modifiers) {
    const auto* row = spells ? spells->get(spell) : nullptr;
    if (!row) return 0.0f;
    float r = 0.0f;
    // The larger radius wins, and an effect without a radius entry adds nothing.
    for (size_t i = 0; i < 2; ++i) {
        const auto* radius = radii ? radii->get(row->effect_radius_ids[i]) : nullptr;
        if (radius) r = std::max(r, radius->radius + radius->per_level * float(level));
    }
    if (modifiers.applies(*row)) {
        const mods::Sums sums = modifiers.sums(*row, detail::kRadiusOp);
        // The flat sum goes in before the percentage: radius 8, flat 2 and 10 percent give 10 *
        // 110 * 0.01 = 11. A percentage below -100 is held at zero so it cannot flip the sign.
        r = (r + float(sums.flat)) * float(std::max(100 + sums.pct, 0)) * 0.01f;
    }
    // The cap comes after the modifiers, so 18 yards raised by 50 percent shows 20, not 27.
    return std::min(r, detail::kMaxRadius);
}

bool ground_point_in_range(const ui_action::Spells* spells, uint32_t spell, const cast_target::RangeInputs& context,
                           const mods::SpellModifiers& modifiers, glm::vec3 player, glm::vec3 point) {
    const auto* row = spells ? spells->get(spell) : nullptr;
    const auto* range = row ? spells->range(*row) : nullptr;
    if (!row || !range) return true;
    const auto caster = context.caster.body().value_or(quarnel_formats::spells::ranges::RangeBody{});
    const auto limits = modifiers.min_max_range(*row, range, caster, {context.target.body(), std::nullopt})
                            .value_or(std::pair{0.0f, 0.0f});
    const glm::vec3 d = point - player;
    const float squared = d.x * d.x + d.y * d.y + d.z * d.z;
    // Comparing squares avoids a root, and both ends are inclusive. With limits 8 and 25, a point
    // 5 yards away fails because 64 exceeds 25.
    return limits.first * limits.first <= squared && squared <= limits.second * limits.second;
}

}  // namespace quarnel_app::spell::targeting::cursor
