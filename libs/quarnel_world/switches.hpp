// The environment switches that the world library is the lowest to read: one constant per switch
// (quarnel_world::switches::art_radius) for the readers, and the table. Only the constants' names
// are here (switch_names.inc), so editing a text in switches.inc does not recompile the readers.
#pragma once

#include "engine/core/switch_table.hpp"

namespace quarnel_world::switches {

#define QUARNEL_SWITCH_NAMES "quarnel_world/switch_names.inc"
#include "engine/core/switch_declarations.inc"

}  // namespace quarnel_world::switches
