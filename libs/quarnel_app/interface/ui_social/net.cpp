/*
 * Feeds five kinds of session event into the shared SocialState. Registration ties each kind to
 * one handler, and the handler checks the kind again, takes the typed message out of the event and
 * passes it to SocialState through edit(). The handlers hold no state of their own, and an event
 * of another kind or without its message returns before edit() is reached.
 */
#include "quarnel_app/interface/ui_social/net.hpp"

#include <utility>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/ui_social/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/social.hpp"

namespace quarnel_app::ui_social::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::social;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;

// Compares the kind before asking for T, so a handler has a single null test covering both a
// foreign event and a missing message.
template <class T>
const T* payload(const ev::SessionEvent& e, K kind) {
    return e.kind() == kind ? e.get<T>() : nullptr;
}

void on_friend_list(Event e, engine::ResMut<SocialState> social) {
    const auto* list = payload<msg::FriendList>(*e, K::FriendList);
    if (!list) return;
    engine::log::debug("net: friend list of {} entries", list->friends.size());
    social.edit().apply_friend_list(list->friends);
}

void on_ignore_list(Event e, engine::ResMut<SocialState> social) {
    const auto* list = payload<msg::IgnoreList>(*e, K::IgnoreList);
    if (!list) return;
    engine::log::debug("net: ignore list of {} entries", list->guids.size());
    social.edit().apply_ignore_list(list->guids);
}

void on_friend_status(Event e, engine::ResMut<SocialState> social) {
    const auto* status = payload<msg::FriendStatus>(*e, K::FriendStatus);
    if (!status) return;
    engine::log::debug("net: friend status {} for {:#x}", status->result, status->guid);
    social.edit().apply_friend_status(*status);
}

void on_who(Event e, engine::ResMut<SocialState> social) {
    const auto* results = payload<msg::WhoResults>(*e, K::WhoResults);
    if (!results) return;
    engine::log::debug("net: who answer of {} entries, {} matched", results->entries.size(), results->matched);
    social.edit().apply_who(*results);
}

// Compares the kind directly instead of going through payload(), because it needs no message from
// the event to clear the session's data.
void on_session_end(Event e, engine::ResMut<SocialState> social) {
    if (e->kind() != K::Disconnected) return;
    social.edit().clear_session();
}

}  // namespace

// The kind given here must be the one the handler itself tests for. With a mismatch the handler
// would run and return without touching the lists.
void register_handlers(engine::App& app) {
    ::quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::FriendList, "quarnel_app::ui_social::net::on_friend_list", &on_friend_list)
        .net_handler(K::IgnoreList, "quarnel_app::ui_social::net::on_ignore_list", &on_ignore_list)
        .net_handler(K::FriendStatus, "quarnel_app::ui_social::net::on_friend_status", &on_friend_status)
        .net_handler(K::WhoResults, "quarnel_app::ui_social::net::on_who", &on_who)
        .net_handler(K::Disconnected, "quarnel_app::ui_social::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_social::net
