// The mail module's installer and the game side's operations on the mailbox: the snapshots it
// stores, the requests it takes, and the compose resets it calls after the server's answers.
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/mail/mail.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::mail {

Step install(lua_State* L) {
    if (Step inbox = install_inbox(L); !inbox) return inbox;
    return install_compose(L);
}

namespace host_ops_detail {

// Clears the compose state, then with the model let go fires at once the attachment's unlock and,
// unless silent, the events of a letter sent.
void reset_compose(UiScript& host, bool silent) {
    const std::optional<std::pair<int64_t, uint32_t>> slot = clear_compose(*host.model_mut());
    if (slot) host.fire_event("ITEM_LOCK_CHANGED", {types::ScriptValue(slot->first), types::ScriptValue(slot->second)});
    if (silent) return;
    host.fire_event("SEND_MAIL_MONEY_CHANGED", {});
    host.fire_event("SEND_MAIL_COD_CHANGED", {});
    host.fire_event("MAIL_SEND_SUCCESS", {});
}

}  // namespace host_ops_detail

}  // namespace quarnel_ui::script::mail

namespace quarnel_ui::script {

void UiScript::set_mail(std::optional<mail::MailState> mail) { model_mut()->mail = std::move(mail); }

void UiScript::set_has_new_mail(bool waiting) { model_mut()->has_new_mail = waiting; }

std::vector<uint32_t> UiScript::take_mail_opens() { return std::exchange(model_mut()->mail_opens, {}); }

std::vector<uint32_t> UiScript::take_mail_take_items() {
    return std::exchange(model_mut()->mail_take_items, {});
}

std::vector<uint32_t> UiScript::take_mail_take_money() {
    return std::exchange(model_mut()->mail_take_money, {});
}

std::vector<uint32_t> UiScript::take_mail_deletes() { return std::exchange(model_mut()->mail_deletes, {}); }

std::vector<uint32_t> UiScript::take_mail_returns() { return std::exchange(model_mut()->mail_returns, {}); }

std::vector<uint32_t> UiScript::take_mail_take_texts() {
    return std::exchange(model_mut()->mail_take_texts, {});
}

bool UiScript::take_mail_check_inbox() { return std::exchange(model_mut()->mail_check_inbox, false); }

bool UiScript::take_mail_close() { return std::exchange(model_mut()->mail_close, false); }

std::optional<mail::MailSendRequest> UiScript::take_mail_send() {
    const model::ModelMut model = model_mut();
    std::optional<mail::MailTexts> texts = std::exchange(model->mail_send, std::nullopt);
    if (!texts) return std::nullopt;
    // The letter goes out with the compose state as it stands now, even when a change since
    // SendMail (money added to a letter with cash on delivery, the item taken off one) would no
    // longer pass SendMail's check: the server refuses such a letter, and its answer is what lets
    // the compose panel go; a letter dropped here would leave the panel waiting for an answer.
    mail::MailSendRequest request{std::move(texts->recipient), std::move(texts->subject), std::move(texts->body),
                                  model->send_mail_stationery, model->send_mail_money, model->send_mail_cod,
                                  model->send_mail_package, std::nullopt};
    if (model->send_mail_item) request.item_location = std::pair{model->send_mail_item->bag, model->send_mail_item->slot};
    return request;
}

void UiScript::set_send_mail_item(std::optional<cursor::CursorItem> item) {
    model_mut()->send_mail_item = std::move(item);
}

void UiScript::drop_send_mail_item() {
    const model::ModelMut model = model_mut();
    if (!model->send_mail_item) return;
    model->send_mail_item.reset();
    model->queued_events.emplace_back("MAIL_SEND_INFO_UPDATE", std::vector<types::ScriptValue>{});
}

void UiScript::reset_compose_tab() { mail::host_ops_detail::reset_compose(*this, false); }

void UiScript::reset_compose_tab_silently() { mail::host_ops_detail::reset_compose(*this, true); }

void UiScript::set_mail_stationeries(std::vector<mail::StationeryView> rows) {
    model_mut()->mail_stationeries = std::move(rows);
}

void UiScript::set_mail_packages(std::vector<mail::PackageView> rows) { model_mut()->mail_packages = std::move(rows); }

}  // namespace quarnel_ui::script
