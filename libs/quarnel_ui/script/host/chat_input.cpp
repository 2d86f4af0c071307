#include "quarnel_ui/script/host/chat_input.hpp"

#include <utility>

#include "quarnel_ui/script/host/state.hpp"

namespace quarnel_ui::script::host {

// The queue lives beside the state (its box) until the model carries one of its own.
void push_chat_input_line(lua_State* L, std::string line) { LuaState::box_of(L).chat_input.push_back(std::move(line)); }

std::vector<std::string> take_chat_input_lines(lua_State* L) { return std::exchange(LuaState::box_of(L).chat_input, {}); }

}  // namespace quarnel_ui::script::host
