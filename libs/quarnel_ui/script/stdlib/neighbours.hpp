// The zone-text functions the stdlib installs before its prelude: a least stand-in until the zone
// module is built, which replaces this file.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::zone_text {
// GetZoneText, GetRealZoneText, GetSubZoneText, GetMinimapZoneText and GetZonePVPInfo.
Step install(lua_State* L);
}  // namespace quarnel_ui::script::zone_text
