// The Lua C functions of the button tables, by the file that holds them, for the installer that
// puts them in order.
#pragma once

#include <string>
#include <string_view>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::button::methods {

// The frame's name for a usage message, "<unnamed>" without one (or for a dead frame).
std::string frame_name_or_unnamed(const model::Model& model, widget::FrameHandle frame);

// states.cpp
int lock_highlight(lua_State* L);
int unlock_highlight(lua_State* L);
int enable(lua_State* L);
int disable(lua_State* L);
int is_enabled(lua_State* L);
int register_for_clicks(lua_State* L);
int set_button_state(lua_State* L);
int get_button_state(lua_State* L);
int click(lua_State* L);
int set_checked(lua_State* L);
int get_checked(lua_State* L);

// label.cpp
int set_text(lua_State* L);
int get_text(lua_State* L);
int get_font_string(lua_State* L);
int set_font_string(lua_State* L);
// Upvalue 1: the label method's name ("GetStringWidth" or "GetHeight").
int label_measure(lua_State* L);
int set_text_font_object(lua_State* L);
int set_highlight_font_object(lua_State* L);
int set_disabled_font_object(lua_State* L);
int set_font(lua_State* L);
int get_font(lua_State* L);
int set_text_color(lua_State* L);
int get_text_color(lua_State* L);
int set_highlight_text_color(lua_State* L);
int set_disabled_text_color(lua_State* L);

}  // namespace quarnel_ui::script::button::methods
