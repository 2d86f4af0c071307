#include "quarnel_app/ui_guild/plugin.hpp"

#include "quarnel_app/cvars/store.hpp"
#include "quarnel_app/query_cache/query_cache.hpp"
#include "quarnel_app/ui_action/errors.hpp"
#include "quarnel_app/ui_guild/state.hpp"
#include "quarnel_app/ui_guild/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_guild {

void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<GuildMemberNotify> notify) {
    const auto& c = change.event();
    if (c.is("guildMemberNotify")) notify.edit().on = c.flag();
}

void UiGuildPlugin::build(engine::App& app) {
    // 1. The server's events.
    net::register_handlers(app);
    // 2. The member-notice setting.
    app.add_observer("quarnel_app::ui_guild::on_cvar", &on_cvar);
    // 3. Unanswered identity asks are asked again after each world login.
    query_cache::register_owner<GuildState>(app, "quarnel_app::query_cache::release_on_enter<GuildState>");
    // 4. The state; other plug-ins may have made some of it already.
    app.init_resource<GuildState>();
    app.init_resource<GuildMemberNotify>();
    app.init_resource<ui_action::UiErrorKeys>();
}

}  // namespace quarnel_app::ui_guild
