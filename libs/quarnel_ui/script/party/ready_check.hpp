// The ready check's Lua functions, installed among the group functions.
#pragma once

struct lua_State;

namespace quarnel_ui::script::party {

// Sets DoReadyCheck, CheckReadyCheckTime and ConfirmReadyCheck, in that order.
void install_ready_check_globals(lua_State* L);

}  // namespace quarnel_ui::script::party
