// The channel verb type by name only: the payload structs declared and the verb variant over them,
// for headers that hold queued verbs without reading them (the script model). The payloads are
// defined in channel/state.hpp.
#pragma once

#include <variant>

namespace quarnel_ui::script::channel {

namespace command {
struct Join;
struct Leave;
struct List;
struct ListAll;
struct Owner;
struct SetOwner;
struct SetPassword;
struct Ban;
struct Invite;
struct Kick;
struct Moderator;
struct Unmoderator;
struct Mute;
struct Unmute;
struct Unban;
struct Moderate;
struct Announcements;
}  // namespace command

// One queued channel verb. The game side's chat module turns each into its own chat request of the
// same ordinal (its first seventeen request kinds), so this order is shared with it and must not
// change: Join, Leave, List, ListAll, Owner, SetOwner, SetPassword, Ban, Invite, Kick, Moderator,
// Unmoderator, Mute, Unmute, Unban, Moderate, Announcements.
using ChannelCommand =
    std::variant<command::Join, command::Leave, command::List, command::ListAll, command::Owner, command::SetOwner,
                 command::SetPassword, command::Ban, command::Invite, command::Kick, command::Moderator,
                 command::Unmoderator, command::Mute, command::Unmute, command::Unban, command::Moderate,
                 command::Announcements>;

}  // namespace quarnel_ui::script::channel
