/*
 * Turns the server's ticket messages into changes of GmTicketState. Each handler first checks that
 * the event is of the kind it expects, then writes to the state or only logs. Nothing here sends a
 * packet: when a message means the held ticket may be out of date, reask() counts one more re-read
 * to be sent elsewhere. The end of the session resets the whole state.
 */
#include "quarnel_app/interface/ui_gm_ticket/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/interface/ui_gm_ticket/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "quarnel_protocol/messages/social.hpp"

namespace quarnel_app::ui_gm_ticket::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;

constexpr engine::log::Target kLog{"quarnel_app::ui_gm_ticket::net"};

// The result codes that confirm a filed ticket and a changed text.
constexpr uint32_t kCreated = 2, kUpdated = 4;

// Null for an event of another kind, so callers test the pointer before reading it.
template <class T>
const T* payload(const ev::SessionEvent& e, K kind) {
    return e.kind() == kind ? e.get<T>() : nullptr;
}

void on_ticket(Event e, engine::ResMut<GmTicketState> state) {
    const auto* answer = payload<msg::social::GmTicketGetTicket>(*e, K::GmTicket);
    if (!answer) return;
    engine::log::debug(kLog, "gm ticket: ticket answer (status {}, {})", answer->status,
                       answer->ticket ? "a ticket" : "no ticket");
    // An answer without a ticket is handed on as well: the empty optional wipes the held ticket,
    // and the answer is still counted.
    state.edit().answer(answer->ticket);
}

void on_system_status(Event e, engine::ResMut<GmTicketState> state) {
    const auto* status = payload<msg::social::GmTicketSystemStatus>(*e, K::GmTicketSystemStatus);
    if (!status) return;
    engine::log::debug(kLog, "gm ticket: system status {}", status->status);
    GmTicketState& s = state.edit();
    s.system_status = status->status;
    // Counted even when the status equals the one already held, so a repeated report can be told
    // from no report at all.
    ++s.status_answers;
}

// A confirmed creation or text change is read back, so the interface shows the ticket as the server
// holds it; any other answer changes nothing.
void written(engine::ResMut<GmTicketState>& state, const char* what, uint32_t code, uint32_t success) {
    // The expected code comes from the caller because the two requests confirm differently: a 2
    // confirms a creation, but the same 2 as the answer to a text change is only logged.
    if (code != success) {
        engine::log::debug(kLog, "gm ticket: {} answered {}", what, code);
        return;
    }
    engine::log::debug(kLog, "gm ticket: {} landed ({}) — re-asking for the ticket", what, code);
    state.edit().reask();
}

void on_written(Event e, engine::ResMut<GmTicketState> state) {
    if (const auto* r = payload<msg::GmTicketCreate>(*e, K::GmTicketCreated))
        written(state, "create", r->result, kCreated);
    else if (const auto* u = payload<msg::GmTicketUpdateText>(*e, K::GmTicketUpdated))
        written(state, "update", u->result, kUpdated);
}

// The interface learns of a deletion when it asks for the ticket again.
void on_deleted(Event e) {
    // The result is only logged, whatever it is, so the held ticket stays until a later ticket
    // answer replaces it or the session ends.
    if (const auto* r = payload<msg::GmTicketDeleteTicket>(*e, K::GmTicketDeleted))
        engine::log::debug(kLog, "gm ticket: {} answered {}", "delete", r->result);
}

void on_status_update(Event e, engine::ResMut<GmTicketState> state) {
    const auto* update = payload<msg::GmTicketStatusUpdate>(*e, K::GmTicketStatusUpdate);
    if (!update) return;
    // Only status 1 touches the state. After a 2 the held ticket is left as it was.
    switch (update->status) {
        case 1:
            engine::log::debug(kLog, "gm ticket: a GM updated the ticket — re-asking");
            state.edit().reask();
            break;
        case 2: engine::log::debug(kLog, "gm ticket: a GM closed the ticket"); break;
        case 3: engine::log::debug(kLog, "gm ticket: a GM survey was offered — the survey window is deferred"); break;
        default: engine::log::debug(kLog, "gm ticket: unknown status update {}", update->status); break;
    }
}

void on_session_end(Event e, engine::ResMut<GmTicketState> state) {
    if (e->kind() != K::Disconnected) return;
    // The counters drop to 0 together with the ticket, for example answers from 5 to 0. A reader
    // that tests for "greater than last time" instead of "different" would miss the next session's
    // first answers.
    state.edit().clear_session();
}

}  // namespace

// Binds each handler to the kind it tests for itself. on_written appears under two kinds because
// it tells them apart inside, so a handler that learns a new kind needs an entry here too.
void register_handlers(engine::App& app) {
    ::quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::GmTicket, "quarnel_app::ui_gm_ticket::net::on_ticket", &on_ticket)
        .net_handler(K::GmTicketSystemStatus, "quarnel_app::ui_gm_ticket::net::on_system_status", &on_system_status)
        .net_handler(K::GmTicketStatusUpdate, "quarnel_app::ui_gm_ticket::net::on_status_update", &on_status_update)
        .net_handler(K::GmTicketCreated, "quarnel_app::ui_gm_ticket::net::on_written", &on_written)
        .net_handler(K::GmTicketUpdated, "quarnel_app::ui_gm_ticket::net::on_written", &on_written)
        .net_handler(K::GmTicketDeleted, "quarnel_app::ui_gm_ticket::net::on_deleted", &on_deleted)
        .net_handler(K::Disconnected, "quarnel_app::ui_gm_ticket::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_gm_ticket::net
