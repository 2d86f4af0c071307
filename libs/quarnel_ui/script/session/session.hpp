// Session verbs, the script clock and game time, network statistics and the interface-error verb.
#pragma once

#include "quarnel_ui/script/session/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::session {
// Logout, Quit, CancelLogout, ForceQuit, ForceLogout, ReloadUI, StopCinematic, InCinematic.
Step install(lua_State* L);
}  // namespace quarnel_ui::script::session

namespace quarnel_ui::script::clock {
// The script clock in seconds: the one GetTime reads and every API time is stated on.
double now(lua_State* L);
}  // namespace quarnel_ui::script::clock

namespace quarnel_ui::script::net_stats {
Step install(lua_State* L);  // GetNetStats
}  // namespace quarnel_ui::script::net_stats

namespace quarnel_ui::script::ui_errors {
Step install(lua_State* L);  // NotWhileDeadError
}  // namespace quarnel_ui::script::ui_errors
