// The chat interface's two constant tables (the chat types with their default colours, the message
// groups a chat window can show) and the row of the colour table the script model keeps.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarnel_ui::script::chat_types {

// Red, green and blue, each 0-255.
using Rgb = std::array<uint8_t, 3>;

// One row of the model's colour table; its 1-based row number is the chat type's index for the
// interface.
struct ChatTypeColor {
    std::string name;  // the upper-case chat type name, or CHANNEL1 ... CHANNEL10
    Rgb rgb{};
    bool operator==(const ChatTypeColor&) const = default;
};

// A chat type with its default colour.
struct ChatTypeDefault {
    std::string_view name;
    Rgb rgb{};
};

// A message group: `default_on` puts it in the stock set of chat window 2 (rows 11 onwards; rows 1-10
// are window 1's stock set whatever the flag); `added_in` is the version of the chat settings format
// that introduced it, so that a settings file of an older version gains the newer stock groups.
struct MessageGroup {
    std::string_view name;
    bool default_on = false;
    uint8_t added_in = 0;
};

inline constexpr size_t kChatTypeDefaults = 94;
inline constexpr size_t kMessageGroups = 68;
// CHANNEL1 ... CHANNEL10 follow the defaults in the colour table and take the colour of "CHANNEL".
inline constexpr size_t kNumberedChannels = 10;
inline constexpr size_t kChannelRow = 14;  // 0-based row of "CHANNEL"

// The chat types in the order of their interface indices.
extern const std::array<ChatTypeDefault, kChatTypeDefaults> CHAT_TYPE_DEFAULTS;
// The message groups in the order a window lists them.
extern const std::array<MessageGroup, kMessageGroups> MESSAGE_GROUPS;

}  // namespace quarnel_ui::script::chat_types
