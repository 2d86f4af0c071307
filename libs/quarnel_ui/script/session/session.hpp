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
// GetTime (the script clock) and GetGameTime (the game time). A state without a script model
// answers the values a fresh interpreter starts with: 0, and 0 and 0.
Step install(lua_State* L);
// The script clock in seconds: the one GetTime reads and every API time is stated on.
double now(lua_State* L);
}  // namespace quarnel_ui::script::clock

namespace quarnel_ui::script::net_stats {
Step install(lua_State* L);  // GetNetStats
}  // namespace quarnel_ui::script::net_stats

namespace quarnel_ui::script::ui_errors {
Step install(lua_State* L);  // NotWhileDeadError
}  // namespace quarnel_ui::script::ui_errors
