// The settings of one of the interface's seven chat windows (ChatFrame1 ... ChatFrame7), as the
// chat functions change them and the game side's chat settings file stores them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script/chat_window/fwd.hpp"

namespace quarnel_ui::script::chat_window {

// kChatWindows, the count of windows with frames, comes from chat_window/fwd.hpp.

// One window's settings, fields in the order the settings file writes them.
struct ChatWindowLook {
    std::string name;                 // empty when none was set
    int32_t size = 0;                 // font size; 0 in the stock looks
    std::array<uint8_t, 4> color{};   // background red, green, blue, alpha
    bool locked = true;
    std::optional<uint8_t> docked;    // dock position 1-255; none: not docked
    bool shown = false;
    // Message group names as the group table writes them, in table order, each once.
    std::vector<std::string> messages;
    // (channel name, zone channel id) in the order added; id 0 for a custom channel.
    std::vector<std::pair<std::string, uint32_t>> channels;

    bool operator==(const ChatWindowLook&) const = default;

    // The look a window has before any settings are read: window 1 (index 0) shows the first ten
    // groups, window 2 is docked first and shows the stock groups from row 11 on, both are shown;
    // windows 3-7 are hidden and show nothing.
    static ChatWindowLook stock(size_t index);
    // Rewrites `messages` as the group table's names of the groups it names (exact length, ASCII
    // case folded, untrimmed), in table order, each once; names of no group are dropped.
    void normalize_messages();
};

}  // namespace quarnel_ui::script::chat_window
