// The colour kinds of the extra lines of a game-object tooltip.
#pragma once

#include <array>
#include <cstdint>

namespace quarnel_ui::script::tooltip_unit {

// White 0, Red 1, Green 2; any other stored value draws as Green.
enum class TooltipTint : uint8_t { White = 0, Red = 1, Green = 2 };

// The line colour of a tint (red, green, blue, alpha).
std::array<float, 4> tint_color(TooltipTint tint);

}  // namespace quarnel_ui::script::tooltip_unit
