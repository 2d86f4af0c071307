// The chat window functions of the interface: each window's name, font size, colour, lock, dock
// position, visibility, message groups and channels. Every function takes the window number (1-7)
// first; a real change marks the window for the game side, which saves the chat settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "quarnel_ui/script/chat_window/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::chat_window {

// Sets GetChatWindowInfo, SetChatWindowColor, SetChatWindowAlpha, SetChatWindowLocked,
// SetChatWindowDocked, SetChatWindowSize, SetChatWindowName, SetChatWindowShown,
// AddChatWindowMessages, RemoveChatWindowMessages, GetChatWindowMessages, AddChatWindowChannel,
// RemoveChatWindowChannel and GetChatWindowChannels in that order; the first failure ends it.
Step install(lua_State* L);

// The 0-based index of window number 1-7; any other number is the out-of-range error.
std::expected<size_t, LuaError> window_index(int64_t number);
// A colour byte: x * 255 truncated toward zero and clamped to 0-255; infinities and NaN give 0.
uint8_t to_byte(double x);
// The leading decimal integer of a text: Unicode white space skipped, an optional sign, digits
// saturating at 2^63 - 1; 0 when there are no digits.
int64_t leading_int(std::string_view text);
// The 0-based row of the message group named `name` (same length, ASCII case folded); none without.
std::optional<size_t> message_group_index(std::string_view name);

}  // namespace quarnel_ui::script::chat_window
