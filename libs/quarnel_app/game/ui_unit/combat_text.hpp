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

}  // namespace quarnel_app::ui_unit
