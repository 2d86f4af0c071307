#include "quarnel_ui/script/editbox_api/methods.hpp"

#include <lua.hpp>

namespace quarnel_ui::script::editbox::methods {

Step install(lua_State*) { return {}; }
Step install_font_block(lua_State*, int) { return {}; }
widget::FrameHandle check_editbox(lua_State* L) { return object::check_frame(L, 1); }

}  // namespace quarnel_ui::script::editbox::methods
