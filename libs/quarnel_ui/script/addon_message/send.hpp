// One queued addon message and its audience, as the model keeps them for the game side to send
// (addon_message.hpp says how they are made); apart from the Lua function so that the model holds
// them without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarnel_ui::script::addon_message {

// The audience of one message.
struct AddonDistribution {
    enum Kind : uint8_t { Party = 0, Raid = 1, Guild = 2, Battleground = 3 };
    Kind kind = Party;

    constexpr AddonDistribution() noexcept = default;
    constexpr AddonDistribution(Kind k) noexcept : kind(k) {}  // NOLINT: the enumerators stand for the type

    // "party", "raid", "guild" or "battleground" in any letter case, the whole text.
    static std::optional<AddonDistribution> from_token(std::string_view token);

    bool operator==(const AddonDistribution&) const = default;
};

// One queued message: prefix, a tab and the text, at most `max_message_bytes` bytes.
struct AddonSend {
    std::string text;
    AddonDistribution distribution = AddonDistribution::Party;
    bool operator==(const AddonSend&) const = default;
};

inline constexpr size_t max_message_bytes = 2047;

}  // namespace quarnel_ui::script::addon_message
