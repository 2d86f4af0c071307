// The chat type colours of the interface: the colour table the script model keeps, and the three
// functions GetChatTypeIndex, ChangeChatColor and ResetChatColors. A colour changed from the
// interface is announced with "UPDATE_CHAT_COLOR" and leaves a flag for the game side to save.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "quarnel_ui/script/chat_types/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::chat_types {

// Sets GetChatTypeIndex, ChangeChatColor and ResetChatColors in that order; the first failure ends it.
Step install(lua_State* L);

// The table as the model starts with it: every chat type with its default colour, then CHANNEL1 ...
// CHANNEL10 with the colour of "CHANNEL".
std::vector<ChatTypeColor> seed();
// Puts the default colours back: rows 1-94 by position (names are not compared), then every later
// row takes the colour "CHANNEL" has afterwards. Names never change.
void reset(std::vector<ChatTypeColor>& colors);
// The 0-based row of the first name equal to `name` (same length, ASCII case folded); none without.
std::optional<size_t> position(const std::vector<ChatTypeColor>& colors, std::string_view name);

}  // namespace quarnel_ui::script::chat_types
