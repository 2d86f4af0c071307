// The guild's place in the application: its state and the member-notice switch, the server's guild
// events stored into them, the switch following its setting, and the outstanding identity asks
// released at each world login.
//
// Files:
//   plugin              this plug-in and the setting observer
//   net                 the server's guild events
//   state (game floor)  the guild, its roster and the guilds the client knows, asked once per guild id
//   lines               the interface messages of guild events and command results
//   sort (game floor)   the roster's sort keys
// Systems, in order: Update release_on_enter<GuildState> (after the network chain); one-shot
// handlers on_query_response, on_roster, on_event, on_command_result, on_invite, on_decline,
// on_info, on_session_end; observer on_cvar.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/ecs/system_param.hpp"

namespace quarnel_app::cvars {
struct CvarChanged;
}

namespace quarnel_app::ui_guild {

struct GuildMemberNotify;

// "guildMemberNotify" switches the announcement of guild members' log-ins and log-outs.
void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<GuildMemberNotify> notify);

struct UiGuildPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_guild::UiGuildPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_guild
