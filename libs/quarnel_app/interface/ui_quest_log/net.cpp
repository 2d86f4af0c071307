/*
 * Two handlers on the session's events keep the QuestLog resource in step with the server: a
 * template answer goes into its cache, and a disconnect wipes what belonged to the session. Both
 * only write to the log and never touch the interface themselves.
 */
#include "quarnel_app/interface/ui_quest_log/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/interface/ui_quest_log/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/quest.hpp"

namespace quarnel_app::ui_quest_log::net {

namespace {

namespace ev = quarnel_protocol::events;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;

void on_template(Event e, engine::ResMut<QuestLog> log) {
    if (e->kind() != K::QuestTemplate) return;
    // The payload comes back as a pointer and is checked before the log line reads through it.
    const auto* t = e->get<quarnel_protocol::messages::quest::QuestTemplate>();
    if (!t) return;
    engine::log::debug(engine::log::Target{"quarnel_app::ui_quest_log::net"}, "net: quest template {} ({})", t->id,
                       t->title);
    // The event is only read, so the dereference hands insert_template its own copy of the
    // template.
    log.edit().insert_template(*t);
}

void on_session_end(Event e, engine::ResMut<QuestLog> log) {
    if (e->kind() == K::Disconnected) log.edit().clear_session();
}

}  // namespace

void register_handlers(engine::App& app) {
    ::quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::QuestTemplate, "quarnel_app::ui_quest_log::net::on_template", &on_template)
        .net_handler(K::Disconnected, "quarnel_app::ui_quest_log::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_quest_log::net
