// Floating combat text about the local player, as the interface's combat-text frame receives it:
// the kind first, then up to two arguments.
#pragma once

#include <optional>
#include <string>

namespace quarnel_app::ui_unit {

struct CombatTextEvent {
    std::optional<std::string> value;
    std::optional<std::string> extra;
    std::string kind;

    bool operator==(const CombatTextEvent&) const = default;
};

}  // namespace quarnel_app::ui_unit

#include <cstdint>

#include "engine/ecs/entity.hpp"

namespace quarnel_app::ui_unit {

// One floating text over a unit (the miss texts of spells): the text, an optional ARGB colour
// (none leaves the choice to the display), the unit, the kind number (1 or 3) and the style byte
// (0 for an ordinary number, 2 for a critical hit).
struct CombatTextSpawn {
    std::string text;
    std::optional<uint32_t> colour;
    engine::Entity unit;
    uint8_t kind = 3;
    uint8_t style = 0;
    bool operator==(const CombatTextSpawn&) const = default;
};

// The combat-text switches, following "CombatDamage", "PetMeleeDamage" and "PetSpellDamage".
// Least form: the resource only; the settings observer is not built yet.
struct DamageTextGates {
    bool combat_damage = true;
    bool pet_melee = true;
    bool pet_spell = true;
};

}  // namespace quarnel_app::ui_unit
