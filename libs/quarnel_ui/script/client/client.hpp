// Build, locale, realm and client functions: the sixteen globals that answer the interface's
// questions about this client, run script text and count the requests the game side carries out.
#pragma once

#include "quarnel_ui/script/client/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::client {

Step install(lua_State* L);

}  // namespace quarnel_ui::script::client
