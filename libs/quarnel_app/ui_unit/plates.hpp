// The name plates the unit feed keeps over the units in view: their sizes for the current screen
// and what each one shows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <glm/vec2.hpp>

#include "quarnel_ui/script/nameplate/state.hpp"

namespace quarnel_app::ui_unit {

using PlateMetrics = quarnel_ui::script::nameplate::PlateMetrics;
using PlateState = quarnel_ui::script::nameplate::PlateState;

// The plate sizes for a view of that logical size at that interface scale: each a fixed share of
// the view's diagonal (past 1280 pixels the diagonal counts half), in interface units.
PlateMetrics plate_metrics(std::optional<glm::vec2> logical_view, float ui_scale);

// The level text's colour for a unit of `level` seen by a player of `own`: red five or more levels
// above, orange three or four, yellow within two, green below that down to the grey range, grey
// beneath it.
std::array<float, 3> level_colour(uint32_t level, uint32_t own);
// A unit ten or more levels above the player shows the skull instead of its level.
bool shows_skull(uint32_t level, uint32_t own);

}  // namespace quarnel_app::ui_unit
