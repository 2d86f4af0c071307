#include "quarnel_app/interface/ui_guild/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/query_cache/query_cache.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_guild/feed.hpp"
#include "quarnel_app/interface/ui_guild/requests.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_load.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_app/interface/ui_guild/net.hpp"  // last: its namespace hides the session's `net`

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
    // 5. The feed and the interface's requests, while the in-game interface is up.
    app.init_resource<ui_chat::feed::ChatLog>();
    app.init_resource<sound::message::MessageSounds>();
    app.add_systems(engine::Update, engine::system<&feed::feed_guild>("quarnel_app::ui_guild::feed::feed_guild")
                                        .in_set(UiFeed)
                                        .in_set(GuildFeed)
                                        .run_if(ui_script::lifecycle::ingame_ui_up()));
    app.add_systems(engine::Update, engine::system<&feed::drain_guild>("quarnel_app::ui_guild::feed::drain_guild")
                                        .after(UiInput)
                                        .run_if(ui_script::lifecycle::ingame_ui_up()));
}

}  // namespace quarnel_app::ui_guild
