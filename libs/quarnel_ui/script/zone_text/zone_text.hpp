// The zone-text functions of the interface: the zone, real zone, sub-zone and minimap zone texts and
// the zone's PvP facts, read from the texts the area feed stores. The standard library installs them
// before its prelude runs.
#pragma once

#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/script/zone_text/state.hpp"

struct lua_State;

namespace quarnel_ui::script::zone_text {

// Sets GetZoneText, GetRealZoneText, GetSubZoneText, GetMinimapZoneText and GetZonePVPInfo in that
// order; the first failure ends it.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::zone_text
