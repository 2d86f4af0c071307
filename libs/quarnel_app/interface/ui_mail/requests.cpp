/*
 * Takes the requests that the interface's scripts queued on the interpreter and turns them into
 * commands to the server. drain_mail does nothing but discard or close while no mailbox is open;
 * otherwise it handles the inbox check, opened letters, the five inbox actions, the letter to send
 * and finally the close. Positions from the interface are translated to the present list before
 * use, and commands name a mail by its id. Refusals found here go into the queues of MailOpen,
 * which the feed shows later.
 */
#include "quarnel_app/interface/ui_mail/requests.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/mail/state.hpp"

namespace quarnel_app::ui_mail {

namespace {

using ::quarnel_app::net::ClientCommand;
using ::quarnel_app::net::NetCommands;
using Kind = ::quarnel_app::net::ClientCommandKind;
namespace mail_ui = quarnel_ui::script::mail;

constexpr engine::log::Target kLog{"quarnel_app::ui_mail"};

// Without a command writer the command is dropped silently; the result of a send is not looked at.
void send(NetCommands* commands, ClientCommand command) {
    if (commands) (void)commands->send(std::move(command));
}

// The inbox position the interface named, read against the list as it stands now: the interface
// numbered the rows it was last shown, and mails removed since then (queued in `removed` until the
// feed shows the removal) moved the later ones up by one each. None for a removed mail, 0 or a
// position past the end.
std::optional<uint32_t> current_position(const MailOpen& mail, uint32_t shown) {
    if (shown == 0) return std::nullopt;
    // Each removed position is numbered as the list stood at that removal, so they are applied in
    // order. With 2 and then 3 removed, shown 5 becomes 4 and then 3; shown 4 becomes 3, which is
    // the second one removed, so there is no such mail.
    for (uint32_t gone : mail.removed) {
        if (shown == gone) return std::nullopt;
        if (shown > gone) --shown;
    }
    if (!mail.at(shown)) return std::nullopt;
    return shown;
}

// Handles one kind of action for all its queued positions. The list itself is not changed here, so
// every position in the batch is read against the same list. The caller must have made sure that
// mail.npc is set.
template <Kind K>
void inbox_action(MailOpen& mail, NetCommands* commands, const std::vector<uint32_t>& requests, std::string_view what) {
    for (const uint32_t index : requests) {
        const auto at = current_position(mail, index);
        if (!at) {
            engine::log::debug(kLog, "ui_mail: {} at inbox position {} — no such mail, dropped", what, index);
            continue;
        }
        send(commands, ClientCommand::make<K>(*mail.npc, mail.at(*at)->id));
    }
}

void open_letters(MailOpen& mail, pending::MailPending& pending, NetCommands* commands,
                  const std::vector<uint32_t>& positions) {
    for (uint32_t shown : positions) {
        const auto at = current_position(mail, shown);
        if (!at) continue;
        // Set even for a letter already read, so that the feed asks for the next mail time when
        // the mailbox closes.
        pending.requery_on_close = true;
        MailListEntry& m = *mail.at(*at);
        // The flag is set locally at once, so opening the same letter again sends no second
        // mark-as-read.
        if ((m.flags & kMailRead) == 0) {
            m.flags |= kMailRead;
            send(commands, ClientCommand::make<Kind::MailMarkAsRead>(*mail.npc, m.id));
        }
        // Outside the test for unread mail, since a letter read earlier may still lack its text
        // here. An id of 0 means there is no text to ask for.
        if (m.item_text_id != 0) (void)mail.texts.feed_item_text(m.item_text_id, commands, m.id);
    }
}

void send_letter(MailOpen& mail, NetCommands* commands, quarnel_ui::script::UiScript& host,
                 const mail_ui::MailSendRequest& letter, MailBagSources& bags) {
    // Both stay 0 for a letter without an attachment; the chosen package counts only together with
    // an item.
    uint64_t item = 0;
    uint32_t package = 0;
    if (letter.item_location) {
        const auto [bag, slot] = *letter.item_location;
        const ::quarnel_app::net::ObjectFields* player = nullptr;
        for (auto [store] : bags.player) {
            player = &store.fields;
            break;
        }
        std::optional<uint64_t> guid;
        if (player && bags.index) {
            const ::quarnel_app::net::Objects objects(**bags.index, bags.stores, bags.self_entity);
            // The interface counts slots from 1 and slot_guid from 0, so slot 1 is looked up as 0.
            // The test for 0 keeps the subtraction from going below zero.
            guid = ui_items::slot_guid(*player, bag, slot == 0 ? 0 : slot - 1, objects);
        }
        // Also reached when there is no player or no guid index yet, not just when the slot is
        // empty.
        if (!guid) {
            engine::log::debug(kLog, "ui_mail: the attached item at bag {} slot {} is gone — letter not sent", bag,
                               slot);
            mail.action_errors.push_back("ERR_ITEM_NOT_FOUND");
            host.drop_send_mail_item();
            // No server answer will come for a letter not sent, and the compose panel waits for
            // one: a failed answer without a line of its own lets it go after the line above.
            mail.send_results.push_back(SendOutcome{std::nullopt, false});
            return;
        }
        item = *guid;
        package = letter.package;
    }
    send(commands, ClientCommand::make<Kind::SendMail>(*mail.npc, letter.recipient, letter.subject, letter.body,
                                                       letter.stationery, package, item, letter.money, letter.cod));
}

}  // namespace

// Runs after the interface's input. The order of the steps matters in two places: letters are
// opened before the actions that may delete or return them, and the close comes last.
void drain_mail(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, engine::ResMut<MailOpen> state,
                engine::ResMut<pending::MailPending> pending_state, engine::Option<engine::ResMut<NetCommands>> net,
                engine::Option<engine::Res<engine::FrameTime>> clock, MailBagSources bags) {
    if (!host) return;
    quarnel_ui::script::UiScript& vm = (*host).bypass_change_detection();
    NetCommands* commands = net ? &(*net).bypass_change_detection() : nullptr;

    // The rest of the function and its helpers dereference the mailbox's npc without a test, so
    // this return is what guarantees it. Requests taken here are discarded and cannot act on a
    // mailbox opened later.
    if (!state->npc) {
        if (vm.take_mail_close()) state.edit().clear_session();
        (void)vm.take_mail_check_inbox();
        (void)vm.take_mail_opens();
        (void)vm.take_mail_send();
        return;
    }

    MailOpen& mail = state.edit();
    // Without a clock the time stands at 0, so only the first check goes through until
    // last_list_at is cleared.
    const double now = clock ? (*clock)->elapsed_secs_f64() : 0.0;
    if (vm.take_mail_check_inbox()) {
        // A check inside the minute is dropped.
        if (!mail.last_list_at || now - *mail.last_list_at >= kInboxCheckEvery) {
            // The time of asking is kept, not that of the answer. After a check at 100 s one at
            // 130 s is dropped, and one at 160 s is sent.
            mail.last_list_at = now;
            send(commands, ClientCommand::make<Kind::GetMailList>(*mail.npc));
        }
    }
    if (auto opens = vm.take_mail_opens(); !opens.empty()) open_letters(mail, pending_state.edit(), commands, opens);
    inbox_action<Kind::MailTakeItem>(mail, commands, vm.take_mail_take_items(), "take item");
    inbox_action<Kind::MailTakeMoney>(mail, commands, vm.take_mail_take_money(), "take money");
    inbox_action<Kind::MailDelete>(mail, commands, vm.take_mail_deletes(), "delete");
    inbox_action<Kind::MailReturnToSender>(mail, commands, vm.take_mail_returns(), "return");
    inbox_action<Kind::MailCreateTextItem>(mail, commands, vm.take_mail_take_texts(), "copy letter");
    if (auto letter = vm.take_mail_send()) send_letter(mail, commands, vm, *letter, bags);
    // Actions queued in the same frame as the close still need the open mailbox, so they are sent
    // first.
    if (vm.take_mail_close()) mail.clear_session();
}

void send_query_next_mail_time_on_enter(engine::MessageReader<::quarnel_app::net::EnteredWorldMessage> entered,
                                        engine::ResMut<pending::MailPending> pending_state,
                                        engine::Option<engine::ResMut<NetCommands>> net) {
    if (entered.is_empty()) return;
    // Several entries read in one run lead to a single query.
    entered.mark_all_read();
    // A countdown from before this entry no longer holds, so nothing is known until the answer
    // arrives.
    pending_state.edit().next_mail_in = pending::kUnknown;
    if (net) send(&(*net).bypass_change_detection(), ClientCommand::make<Kind::QueryNextMailTime>());
}

}  // namespace quarnel_app::ui_mail
