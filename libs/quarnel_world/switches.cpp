// The switch constants and their table, from the texts in switches.inc.
#include "quarnel_world/switches.hpp"

#include <algorithm>

namespace quarnel_world::switches {

#define QUARNEL_SWITCHES "quarnel_world/switches.inc"
#define QUARNEL_SWITCH_NAMES "quarnel_world/switch_names.inc"
#include "engine/core/switch_definitions.inc"

}  // namespace quarnel_world::switches
