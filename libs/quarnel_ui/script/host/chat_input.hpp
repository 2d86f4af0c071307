// The chat input queue: lines typed into host slash commands (and pushed by the game side) that the
// game side takes once per frame and handles like chat lines typed by the player.
#pragma once

#include <string>
#include <vector>

struct lua_State;

namespace quarnel_ui::script::host {

void push_chat_input_line(lua_State* L, std::string line);
std::vector<std::string> take_chat_input_lines(lua_State* L);

}  // namespace quarnel_ui::script::host
