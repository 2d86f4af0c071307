// The engine's own environment switches: one constant per switch (engine::switches::threads) for
// the readers, and the engine's table. Only the constants' names are here (switch_names.inc); each
// switch's variable, default and help are in switches.inc, which only switches.cpp includes, so
// editing a help text does not recompile the readers. The constants are constant-initialised, so a
// reader may use them from any static initialiser. The libraries keep their own tables in the same
// shape (switch_table.hpp).
#pragma once

#include "engine/core/switch_table.hpp"

namespace engine::switches {

#define QUARNEL_SWITCH_NAMES "engine/core/switch_names.inc"
#include "engine/core/switch_declarations.inc"

}  // namespace engine::switches
