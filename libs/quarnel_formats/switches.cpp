// The switch constants and their table, from the texts in switches.inc.
#include "quarnel_formats/switches.hpp"

#include <algorithm>

namespace quarnel_formats::switches {

#define QUARNEL_SWITCHES "quarnel_formats/switches.inc"
#define QUARNEL_SWITCH_NAMES "quarnel_formats/switch_names.inc"
#include "engine/core/switch_definitions.inc"

}  // namespace quarnel_formats::switches
