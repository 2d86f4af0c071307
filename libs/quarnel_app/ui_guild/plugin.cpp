#include "quarnel_app/ui_guild/plugin.hpp"

#include "engine/core/log.hpp"
#include "quarnel_app/net/handlers/registry.hpp"
#include "quarnel_app/query_cache/query_cache.hpp"
#include "quarnel_app/ui_guild/state.hpp"

namespace quarnel_app::ui_guild::net {

namespace {

namespace ev = quarnel_protocol::events;
using K = ev::SessionEventKind;

void on_query_response(engine::In<ev::SessionEvent> e, engine::ResMut<GuildState> guilds) {
    auto* answer = e->get<GuildQueryResponse>();
    if (!answer) return;
    engine::log::debug("ui_guild: identity of guild {} ({:?})", answer->id, answer->name);
    guilds->apply_query_response(std::move(*answer));
}

// A new session knows nothing of the last one's guilds.
void on_session_end(engine::In<ev::SessionEvent>, engine::ResMut<GuildState> guilds) { guilds.edit() = GuildState{}; }

}  // namespace

void register_handlers(engine::App& app) {
    app.world().init_resource<GuildState>();
    quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::GuildQueryResponse, "quarnel_app::ui_guild::net::on_query_response", &on_query_response)
        .net_handler(K::Disconnected, "quarnel_app::ui_guild::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_guild::net

namespace quarnel_app::ui_guild {

void UiGuildPlugin::build(engine::App& app) {
    net::register_handlers(app);
    query_cache::register_owner<GuildState>(app, "quarnel_app::query_cache::release_on_enter<GuildState>");
}

}  // namespace quarnel_app::ui_guild
