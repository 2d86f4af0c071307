// The chat channel functions of the interface: the joined channels by number, the zone channels the
// area offers, joining and leaving (which also edit the chat windows' channel lists), the channel
// moderation verbs and the guild recruitment mode. Verbs become channel commands that the game
// side's chat module takes once per frame and sends.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script/channel/state.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::channel {

// Sets GetGuildRecruitmentMode, SetGuildRecruitmentMode, GetChannelName, GetChannelList,
// JoinChannelByName, EnumerateServerChannels, LeaveChannelByName, ListChannelByName,
// DisplayChannelOwner, ChannelModerate, ChannelToggleAnnouncements, ListChannels, SetChannelOwner,
// SetChannelPassword, ChannelBan, ChannelInvite, ChannelKick, ChannelModerator, ChannelUnmoderator,
// ChannelMute, ChannelUnmute and ChannelUnban in that order; the first failure ends it.
Step install(lua_State* L);

// Channel names match when they have the same length and are equal with ASCII letters folded;
// nothing is trimmed, the first match wins.

// The 1-based number of the first joined channel named `name`; none when none is.
std::optional<size_t> slot_of(const model::Model& model, std::string_view name);
// The first zone channel of the current area named `name`; null when none is.
const ZoneChannelRow* find_zone_channel(const model::Model& model, std::string_view name);
// Queues a verb for the game side.
void push(model::Model& model, ChannelCommand command);
// The value trimmed of white space; none for none or a blank value.
std::optional<std::string> non_empty(const std::optional<std::string>& value);

}  // namespace quarnel_ui::script::channel
