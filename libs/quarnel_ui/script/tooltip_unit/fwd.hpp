// Declarations of the world-tooltip and inspection types that the host's operations pass around;
// callers include the module headers of the types they use.
#pragma once

#include <cstdint>

namespace quarnel_ui::script::tooltip_unit {
enum class TooltipTint : uint8_t;
}  // namespace quarnel_ui::script::tooltip_unit
namespace quarnel_ui::script::char_stats {
struct InspectView;
}  // namespace quarnel_ui::script::char_stats
namespace quarnel_ui::script::inspect {
struct UnitReach;
}  // namespace quarnel_ui::script::inspect
namespace quarnel_ui::script::worn_display {
enum class WornDisplay : uint8_t;
}  // namespace quarnel_ui::script::worn_display
namespace quarnel_ui::script::dressup {
struct DressupIntent;
}  // namespace quarnel_ui::script::dressup
namespace quarnel_ui::script::weapon_enchant {
struct WeaponEnchant;
}  // namespace quarnel_ui::script::weapon_enchant
