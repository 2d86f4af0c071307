// A chat window's look by name, with the count of windows that have frames, for headers that pass
// every window's look without reading one (the interface host). The look is defined in
// chat_window/state.hpp.
#pragma once

#include <cstddef>

namespace quarnel_ui::script::chat_window {

// The chat windows that have frames (the settings file's array has room for ten).
inline constexpr size_t kChatWindows = 7;

struct ChatWindowLook;

}  // namespace quarnel_ui::script::chat_window
