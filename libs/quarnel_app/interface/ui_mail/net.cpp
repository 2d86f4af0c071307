/*
 * Receives the mail events of the session and hands their contents to MailOpen or MailPending.
 * Each handler takes its payload from the event, returns if there is none, and then changes state;
 * none of them calls the interface, which learns of the changes when the feed next runs. Handlers
 * that may have to send something pass on a command writer that can be null.
 */
#include "quarnel_app/interface/ui_mail/net.hpp"

#include <utility>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_items/net.hpp"
#include "quarnel_app/interface/ui_mail/pending.hpp"
#include "quarnel_app/interface/ui_mail/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/mail.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::ui_mail::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
namespace qnet = ::quarnel_app::net;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;
using Mail = engine::ResMut<MailOpen>;
using Pending = engine::ResMut<pending::MailPending>;
using Commands = engine::Option<engine::ResMut<qnet::NetCommands>>;

constexpr engine::log::Target kNetLog{"quarnel_app::ui_mail::net"};

// Null for an event of another kind, so each handler can leave early on one test.
template <class T>
const T* payload(const ev::SessionEvent& e, K kind) {
    return e.kind() == kind ? e.get<T>() : nullptr;
}

qnet::NetCommands* sender(Commands& commands) { return commands ? &(*commands).bypass_change_detection() : nullptr; }

void on_mail_list(Event e, Mail mail, Commands commands) {
    const auto* list = payload<msg::mail::MailListResult>(*e, K::MailList);
    if (!list) return;
    engine::log::debug(kNetLog, "net: mail list of {} mails", list->mails.size());
    mail.edit().apply_list(list->mails, sender(commands));
}

void on_send_mail_result(Event e, Mail mail, engine::Option<engine::ResMut<ui_items::EquipErrors>> equip_errors,
                         Commands commands) {
    const auto* result = payload<msg::mail::SendMailResult>(*e, K::SendMailResult);
    if (!result) return;
    // The equip errors are optional; without that resource apply_send_result gets null.
    ui_items::EquipErrors* errors = equip_errors ? &(*equip_errors).edit() : nullptr;
    mail.edit().apply_send_result(*result, errors, sender(commands));
}

void on_mail_item_text(Event e, Mail mail) {
    const auto* text = payload<msg::mail::ItemTextQueryResponse>(*e, K::MailItemText);
    if (!text) return;
    engine::log::debug(kNetLog, "net: mail item text {} ({} bytes)", text->text_id, text->text.size());
    // No event is needed here: the feed resolves its rows against this cache on each run, so the
    // text reaches an open mailbox by itself.
    mail.edit().texts.cache.insert(text->text_id, text->text);
}

void on_received_mail(Event e, engine::Res<MailOpen> mail, Pending pending, Commands commands) {
    const auto* received = payload<msg::mail::ReceivedMail>(*e, K::ReceivedMail);
    if (!received) return;
    engine::log::debug(kNetLog, "net: mail received (delay {})", received->value);
    // With a mailbox open the countdown is left alone. The flag makes the feed ask for the next
    // mail time at the close, and the list is fetched at once, without the minute's wait that
    // drain_mail puts on the interface's own checks.
    if (const auto mailbox = mail->npc) {
        pending.edit().requery_on_close = true;
        if (auto* c = sender(commands))
            [[maybe_unused]] bool sent = c->send(qnet::ClientCommand::make<qnet::ClientCommandKind::GetMailList>(*mailbox));
        return;
    }
    // With 100 s on the countdown a delay of 30 moves it to 30; with 30 s left a delay of 100
    // changes nothing. A delay of 0 means mail is waiting now.
    pending.edit().on_received_closed(received->value);
}

void on_next_mail_time(Event e, Pending pending) {
    const auto* next = payload<msg::QueryNextMailTime>(*e, K::NextMailTime);
    if (!next) return;
    // The message carries the bits of a float in an integer, so they are reinterpreted and not
    // converted: 0x3F800000 is 1.0 s, where a conversion would give 1065353216.
    const float seconds = std::bit_cast<float>(next->value);
    engine::log::debug(kNetLog, "net: next mail in {} s", seconds);
    pending.edit().on_next_mail_time(seconds);
}

void on_session_end(Event e, Mail mail, Pending pending) {
    if (e->kind() != K::Disconnected) return;
    mail.edit().clear_session();
    // This also drops requery_on_close, so a close that the feed sees after the disconnect sends
    // no query.
    pending.edit().reset();
}

}  // namespace

void register_handlers(engine::App& app) {
    // Both resources are made before the handlers are added, because the handlers take them as
    // required parameters.
    app.init_resource<MailOpen>();
    app.init_resource<pending::MailPending>();
    qnet::handlers::NetHandlerApp(app)
        .net_handler(K::MailList, "quarnel_app::ui_mail::net::on_mail_list", &on_mail_list)
        .net_handler(K::SendMailResult, "quarnel_app::ui_mail::net::on_send_mail_result", &on_send_mail_result)
        .net_handler(K::MailItemText, "quarnel_app::ui_mail::net::on_mail_item_text", &on_mail_item_text)
        .net_handler(K::ReceivedMail, "quarnel_app::ui_mail::net::on_received_mail", &on_received_mail)
        .net_handler(K::NextMailTime, "quarnel_app::ui_mail::net::on_next_mail_time", &on_next_mail_time)
        .net_handler(K::Disconnected, "quarnel_app::ui_mail::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_mail::net
