// The switch constants and their table, from the texts in switches.inc.
#include "engine/core/switches.hpp"

#include <algorithm>

namespace engine::switches {

#define QUARNEL_SWITCHES "engine/core/switches.inc"
#define QUARNEL_SWITCH_NAMES "engine/core/switch_names.inc"
#include "engine/core/switch_definitions.inc"

}  // namespace engine::switches
