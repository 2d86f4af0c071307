// The switch constants and their table, from the texts in switches.inc.
#include "quarnel_assets/switches.hpp"

#include <algorithm>

namespace quarnel_assets::switches {

#define QUARNEL_SWITCHES "quarnel_assets/switches.inc"
#define QUARNEL_SWITCH_NAMES "quarnel_assets/switch_names.inc"
#include "engine/core/switch_definitions.inc"

}  // namespace quarnel_assets::switches
