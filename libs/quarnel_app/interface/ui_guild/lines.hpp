// The interface messages of guild events, guild command results, invitations and declined
// invitations: a global string key with the texts it fills in.
#pragma once

#include <optional>
#include <string>

#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_protocol/messages/guild.hpp"

namespace quarnel_app::ui_guild::lines {

using ui_action::UiError;

// The line of a guild event. A member's log-in or log-out is told only when `announce` is set; the
// message of the day and rank changes have no line.
std::optional<UiError> event_line(const quarnel_protocol::messages::guild::GuildEventNotice& notice, bool announce);
UiError invite_line(std::string inviter, std::string guild);
UiError decline_line(std::string player);
// The line of a guild command's result; none for a success that needs no word and for results the
// client has no message for.
std::optional<UiError> command_line(const quarnel_protocol::messages::guild::GuildCommandResult& result);

}  // namespace quarnel_app::ui_guild::lines
