// The interface message table: per GlobalStrings message key, the SoundEntries kit that sounds with
// the message and the vocal error slot the character speaks it with (68: none).
//
// For now the table holds only the keys that carry a sound; a key without one has no row.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quarnel_ui::messages {

inline constexpr std::uint8_t kNoVocalSlot = 68;

struct MessageRow {
    std::string_view key;
    std::optional<std::string_view> kit;
    std::uint8_t vocal_slot = kNoVocalSlot;
    bool operator==(const MessageRow&) const = default;
};

// The row of a message key (matched exactly), or none.
[[nodiscard]] const MessageRow* by_key(std::string_view key);

}  // namespace quarnel_ui::messages
