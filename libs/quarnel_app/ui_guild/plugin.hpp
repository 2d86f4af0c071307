// The guild state's place in the application: the resource, the server's guild answers stored into
// it, its reset when the session ends and its outstanding asks released at each world login.
//
// Files:
//   plugin   this plug-in: the guild resource and its session handlers
//   state    the guilds the client knows, asked once per guild id
// Systems, in order: Update release_on_enter<GuildState> (after the network chain); one-shot
// handlers on_query_response, on_session_end.
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_guild {

namespace net {
void register_handlers(engine::App& app);
}

struct UiGuildPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_guild::UiGuildPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_guild
