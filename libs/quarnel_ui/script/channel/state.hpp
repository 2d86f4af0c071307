// The chat channel records of the script model: a zone channel the player's area offers, and the
// channel verbs the interface queues for the game side's chat module.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "quarnel_ui/script/channel/fwd.hpp"

namespace quarnel_ui::script::channel {

// One zone channel of the current area, built by the game side from the chat channel table.
struct ZoneChannelRow {
    std::string name;                          // the short name a player types
    std::optional<std::string> joinable_name;  // the full name here; none: not joinable here
    uint32_t channel_id = 0;                   // the row's id in the chat channel table
    bool listed = false;                       // EnumerateServerChannels offers it
    bool operator==(const ZoneChannelRow&) const = default;
};

// The payloads of the channel verbs; channel and player texts come trimmed.
namespace command {
struct Join {
    std::string name;
    std::string password;  // empty when none was given
    bool operator==(const Join&) const = default;
};
struct Leave {
    std::string name;
    bool operator==(const Leave&) const = default;
};
struct ChannelOnly {
    std::string channel;
    bool operator==(const ChannelOnly&) const = default;
};
struct ChannelAndPlayer {
    std::string channel;
    std::string player;
    bool operator==(const ChannelAndPlayer&) const = default;
};
struct List : ChannelOnly {};
struct ListAll {
    bool operator==(const ListAll&) const = default;
};
struct Owner : ChannelOnly {};
struct SetOwner : ChannelAndPlayer {};
struct SetPassword {
    std::string channel;
    std::string password;  // empty: the password is cleared
    bool operator==(const SetPassword&) const = default;
};
struct Ban : ChannelAndPlayer {};
struct Invite : ChannelAndPlayer {};
struct Kick : ChannelAndPlayer {};
struct Moderator : ChannelAndPlayer {};
struct Unmoderator : ChannelAndPlayer {};
struct Mute : ChannelAndPlayer {};
struct Unmute : ChannelAndPlayer {};
struct Unban : ChannelAndPlayer {};
struct Moderate : ChannelOnly {};
struct Announcements : ChannelOnly {};
}  // namespace command

// ChannelCommand, the variant over these payloads, is declared in channel/fwd.hpp.
static_assert(std::variant_size_v<ChannelCommand> == 17);

}  // namespace quarnel_ui::script::channel
