/*
 * Turns the session's two logout events into transitions of LogoutState, which feed_logout later
 * relays to the interface as queued signals.
 */
#include "quarnel_app/interface/ui_logout/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/interface/ui_logout/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::ui_logout::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
namespace qnet = ::quarnel_app::net;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;

// Serves both registered kinds, so it tells them apart by the event's kind; a cancellation is
// settled first because it needs no payload.
void on_narration(Event e, engine::ResMut<LogoutState> state) {
    LogoutState& s = state.edit();
    if (e->kind() == K::LogoutCancelled) {
        s.apply_cancelled();
        return;
    }
    // The payload is fetched for a LogoutResponse alone; without one the logout's fields stay as
    // they were and nothing is signalled.
    const auto* response = e->kind() == K::LogoutResponse ? e->get<msg::LogoutResponse>() : nullptr;
    if (!response) return;
    engine::log::info("logout: server answered reason={} instant={}", response->reason, response->instant);
    // Reason 0 with instant false queues Camping or Quitting, while reason 1 clears both flags and
    // queues Failed.
    s.apply_response(response->reason, response->instant);
}

}  // namespace

void register_handlers(engine::App& app) {
    qnet::handlers::NetHandlerApp(app)
        .net_handler(K::LogoutResponse, "quarnel_app::ui_logout::net::on_narration", &on_narration)
        .net_handler(K::LogoutCancelled, "quarnel_app::ui_logout::net::on_narration", &on_narration);
}

}  // namespace quarnel_app::ui_logout::net
