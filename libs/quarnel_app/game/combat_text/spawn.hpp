// The request for one floating text over a unit, written by any module and read once by the
// floating combat text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/ecs/entity.hpp"

namespace quarnel_app::combat_text {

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

}  // namespace quarnel_app::combat_text
