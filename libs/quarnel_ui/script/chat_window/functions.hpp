// The pieces the chat window functions share across their files: the window number and the two
// argument readings of the setters, and the channel list functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct lua_State;

namespace quarnel_ui::script::chat_window {

// The window number, the first argument: the binding's integer conversion (unchecked).
int64_t window_number(lua_State* L);
// SetChatWindowShown's reading of its argument: true when absent; nil false; a boolean itself; a
// number whether it is finite with a whole part other than 0; a string (valid UTF-8, trimmed, ASCII
// lower-cased) true when empty, by its leading integer when it starts with "-" or a digit, false for
// "off" and "disabled" and true otherwise; invalid UTF-8 and every other type true.
bool shown_value(lua_State* L, int index);
// The message groups named by the arguments from `first` on, as the group table writes them, in
// argument order (repeats kept): each string of valid UTF-8, trimmed and matched by the name rule;
// other values and names of no group are skipped.
std::vector<std::string> names_of(lua_State* L, int first);

int add_chat_window_channel(lua_State* L);
int remove_chat_window_channel(lua_State* L);
int get_chat_window_channels(lua_State* L);

}  // namespace quarnel_ui::script::chat_window
