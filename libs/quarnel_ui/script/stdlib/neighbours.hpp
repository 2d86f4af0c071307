// Installers of neighbouring modules that the prelude relies on (it captures `GetTime`). These are
// least stand-ins until their own modules are built; the real modules replace this file.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::clock {
// GetTime (seconds of the script clock) and GetGameTime.
Step install(lua_State* L);
}  // namespace quarnel_ui::script::clock

namespace quarnel_ui::script::zone_text {
// GetZoneText, GetRealZoneText, GetSubZoneText, GetMinimapZoneText and GetZonePVPInfo.
Step install(lua_State* L);
}  // namespace quarnel_ui::script::zone_text
