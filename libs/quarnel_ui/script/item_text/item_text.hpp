// The reader window's functions: what is being read (title, creator, page text, page number,
// material, whether a page follows), the page turns and the close request for the game side.
#pragma once

#include "quarnel_ui/script/item_text/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::item_text {

// Sets the nine reader globals, the six readers first; the first failure ends it.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::item_text
