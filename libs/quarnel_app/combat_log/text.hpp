// Floating-text builders of the combat log: a hit's numbers turned into a combat-text event.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_app/ui_unit/combat_text.hpp"

namespace quarnel_app::combat_log::text {

// The centre text of a melee result against the local player.
std::optional<ui_unit::CombatTextEvent> melee_center_text(uint32_t hit_info, uint32_t victim_state, uint32_t damage,
                                                          uint32_t absorbed, uint32_t resisted, uint32_t blocked);

}  // namespace quarnel_app::combat_log::text
