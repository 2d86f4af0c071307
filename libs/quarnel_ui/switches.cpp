// The switch constants and their table, from the texts in switches.inc.
#include "quarnel_ui/switches.hpp"

#include <algorithm>

namespace quarnel_ui::switches {

#define QUARNEL_SWITCHES "quarnel_ui/switches.inc"
#define QUARNEL_SWITCH_NAMES "quarnel_ui/switch_names.inc"
#include "engine/core/switch_definitions.inc"

}  // namespace quarnel_ui::switches
