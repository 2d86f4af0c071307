// The mailbox's server events: the inbox list, send-mail answers, letter texts, mail arriving, the
// next mail time, and the session's end.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_mail::net {

// MailList on_mail_list, SendMailResult on_send_mail_result, MailItemText on_mail_item_text,
// ReceivedMail on_received_mail, NextMailTime on_next_mail_time, Disconnected on_session_end; in
// that order. Inserts the closed `MailOpen` and the unknown `MailPending` when they are absent.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_mail::net
