#include "quarnel_ui/script/editbox_api/interact.hpp"

#include <lua.hpp>

#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::editbox::interact {

void click(lua_State*, ids::ScriptId, float, float) {}
void drag_update(lua_State*, float, float) {}
void drag_end(lua_State*) {}
size_t index_at_screen_pos(lua_State*, widget::FrameHandle, float, float) { return 0; }
size_t index_at_screen_pos_in(const model::Model&, widget::FrameHandle, float, float) { return 0; }
void move_word(lua_State*, widget::FrameHandle, bool, bool) {}
std::optional<std::string> copy_selection(lua_State*) { return std::nullopt; }
std::optional<std::string> cut_selection(lua_State*) { return std::nullopt; }

}  // namespace quarnel_ui::script::editbox::interact
