// The guild's server events: identity answers, the roster, guild events, command results,
// invitations and declined invitations, information answers and the session's end.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_guild::net {

// GuildQueryResponse on_query_response, GuildRoster on_roster, GuildEvent on_event,
// GuildCommandResult on_command_result, GuildInvite on_invite, GuildDecline on_decline, GuildInfo
// on_info, Disconnected on_session_end; in that order.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_guild::net
