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

// One floating text over a unit: the text, an optional packed colour (red in bits 16-23, green
// 8-15, blue 0-7; none takes the category's own colour), the unit it rises from, and the category
// that picks its size, motion, lifetime and default colour: 0 plain damage, 1 an absorption, 2
// critical damage, 3 miss and avoidance words, 4 experience, 5 a long-lived notice.
struct CombatTextSpawn {
    std::string text;
    std::optional<uint32_t> colour;
    engine::Entity target;
    uint8_t category = 0;
    bool operator==(const CombatTextSpawn&) const = default;
};

// Combat feedback on a unit's frames, fired as UNIT_COMBAT for the unit tokens showing that unit:
// the action ("WOUND", "HEAL", "MISS", "DODGE" ...), its descriptor ("CRITICAL", "ABSORB", "RESIST"
// or empty), the amount and the damage school (0 for melee and heals).
struct UnitCombatFeedback {
    engine::Entity entity;
    std::string action;
    std::string descriptor;
    uint32_t amount = 0;
    uint32_t school = 0;
    bool operator==(const UnitCombatFeedback&) const = default;
};

// The combat-text switches, following "CombatDamage", "PetMeleeDamage" and "PetSpellDamage" through
// the combat-text plug-in's settings observer.
struct DamageTextGates {
    bool combat_damage = true;
    bool pet_melee = true;
    bool pet_spell = true;
};

}  // namespace quarnel_app::ui_unit
