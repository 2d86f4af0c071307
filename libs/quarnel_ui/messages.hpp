// The catalogue of the served game's keyed interface messages (the GlobalStrings ERR_ keys): per key,
// how the message is shown (an error line, an information line or a chat line), the sound kit or
// error speech that goes with it and the chat type it is echoed on. The texts are not here: they are
// the GlobalStrings values of the interface files.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quarnel_ui::messages {

// Error-speech number of a row the character does not voice.
inline constexpr std::uint8_t kNoVocalSlot = 68;

// The served game's chat types a message is echoed on.
inline constexpr std::uint8_t kChatTypeSystem = 10;
inline constexpr std::uint8_t kChatTypeSkill = 23;

enum class MsgKind : std::uint8_t { Chat = 0, Info = 1, Error = 2 };

struct MessageRow {
    std::string_view key;
    // The SoundEntries kit that sounds with the message.
    std::optional<std::string_view> kit;
    // The error speech the character voices with it; kNoVocalSlot for none.
    std::uint8_t vocal_slot = kNoVocalSlot;
    // The row's position in the catalogue.
    std::uint16_t number = 0;
    std::uint8_t chat_type = kChatTypeSystem;
    MsgKind kind = MsgKind::Error;
    bool operator==(const MessageRow&) const = default;
};

// Every row in catalogue order.
[[nodiscard]] std::span<const MessageRow> rows();

// The row whose key equals `key` exactly (same bytes, letter case counts), or none.
[[nodiscard]] const MessageRow* by_key(std::string_view key);

// The kind of that row; Error for a key the catalogue does not hold.
[[nodiscard]] MsgKind kind_of(std::string_view key);

}  // namespace quarnel_ui::messages
