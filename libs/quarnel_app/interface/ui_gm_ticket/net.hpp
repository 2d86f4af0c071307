// The help system's server events: the ticket answer, the system status, the results of filing,
// changing and deleting a ticket, a GM's status updates, and the session's end.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_gm_ticket::net {

// GmTicket on_ticket, GmTicketSystemStatus on_system_status, GmTicketStatusUpdate on_status_update,
// GmTicketCreated and GmTicketUpdated on_written, GmTicketDeleted on_deleted, Disconnected
// on_session_end; in that order.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_gm_ticket::net
