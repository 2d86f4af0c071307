// One chat message the interface asked to send, as the game-side chat module takes it, and the
// language rows by which SendChatMessage turns a language name into its id.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarnel_ui::script::chat_send {

// Every language the game knows: (id, name), in the game side's order.
using LanguageTable = std::vector<std::pair<uint32_t, std::string>>;

// One message queued by SendChatMessage.
struct ChatSend {
    std::string text;                   // unchanged, possibly empty
    std::string chat_type;              // upper-cased ASCII letters; "SAY" when none was given
    std::optional<std::string> target;  // the whisper target or the channel
    std::optional<uint32_t> language;   // absent when none was named or the message is empty

    // Whether the message carries nothing to send: an empty text, or one that begins with a NUL
    // byte, outside "AFK" and "DND" (for which an empty text clears the status).
    [[nodiscard]] bool ends_at_empty_line() const {
        const bool blank = text.empty() || text.front() == '\0';
        return blank && chat_type != "AFK" && chat_type != "DND";
    }

    bool operator==(const ChatSend&) const = default;
};

}  // namespace quarnel_ui::script::chat_send
