/*
 * Keeps the client's copy of the inbox in step with the server's answers and queues what the
 * interface has to be told. A full list replaces the copy, while a successful take edits it at
 * once and then asks for a fresh list, so the local edit only bridges the time until that list
 * arrives. Requests to the server go out only while a mailbox is in use, because they carry its
 * id; without one the local changes still happen.
 */
#include "quarnel_app/interface/ui_mail/state.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/ui_items/net.hpp"

namespace quarnel_app::ui_mail {

namespace {

using ::quarnel_app::net::ClientCommand;
using ::quarnel_app::net::ClientCommandKind;
using ::quarnel_app::net::NetCommands;

constexpr engine::log::Target kStateLog{"quarnel_app::ui_mail::net"};

// A refused send is dropped.
void send_to(NetCommands* commands, ClientCommand c) {
    if (commands) [[maybe_unused]] bool sent = commands->send(std::move(c));
}

}  // namespace

// Error 1 would land in the default line here, so apply_send_result handles it before calling. The
// views point at string literals, which is why they can wait in the queues without a copy.
std::string_view mail_error_key(uint32_t error) {
    switch (error) {
        case 2: return "ERR_MAIL_TO_SELF";
        case 3: return "ERR_NOT_ENOUGH_MONEY";
        case 4: return "ERR_MAIL_TARGET_NOT_FOUND";
        case 5: return "ERR_PLAYER_WRONG_FACTION";
        case 14: return "ERR_RESTRICTED_ACCOUNT";
        case 15: return "ERR_MAIL_REACHED_CAP";
        default: return "ERR_MAIL_DATABASE_ERROR";
    }
}

MailListEntry* MailOpen::at(uint32_t position) {
    // With 3 mails, positions 1 to 3 map to indices 0 to 2, while 0 and 4 give null. The pointer
    // is good only until `mails` is next changed.
    return position == 0 || position > mails.size() ? nullptr : &mails[position - 1];
}
const MailListEntry* MailOpen::at(uint32_t position) const {
    return position == 0 || position > mails.size() ? nullptr : &mails[position - 1];
}

void MailOpen::click(uint64_t mailbox) {
    // Using the same mailbox again keeps its inbox and the time of the last check, so the wait
    // between checks is not cut short.
    if (npc != mailbox) {
        npc = mailbox;
        mails.clear();
        last_list_at.reset();
    }
    shown = true;
}

void MailOpen::clear_session() {
    npc.reset();
    mails.clear();
    texts.clear_session();
    shown = false;
    last_list_at.reset();
    send_results.clear();
    action_errors.clear();
}

void MailOpen::apply_list(std::span<const MailListEntry> entries, NetCommands* commands) {
    std::vector<MailListEntry> kept;
    kept.reserve(entries.size());
    for (const MailListEntry& m : entries) {
        // Not above 0 (a NaN counts as expired too): the mail is gone, and the server forgets it.
        if (!(m.expiry_days > 0.0f)) {
            engine::log::debug(kStateLog, "net: mail {} expired ({} days left)", m.id, m.expiry_days);
            if (npc) send_to(commands, ClientCommand::make<ClientCommandKind::MailDelete>(*npc, m.id));
            continue;
        }
        kept.push_back(m);
    }
    mails = std::move(kept);
}

// The id is read for the request before the erase. The queued position counts in the inbox as it
// stands at that moment: removing index 0 twice queues 1 and 1, not 1 and 2, so the entries have
// to be applied in order.
void MailOpen::remove_index(size_t i, NetCommands* commands) {
    if (i >= mails.size()) return;
    if (npc) send_to(commands, ClientCommand::make<ClientCommandKind::MailDelete>(*npc, mails[i].id));
    removed.push_back(static_cast<uint32_t>(i + 1));
    mails.erase(mails.begin() + static_cast<std::ptrdiff_t>(i));
}

void MailOpen::apply_send_result(const SendMailResult& result, ui_items::EquipErrors* equip_errors,
                                 NetCommands* commands) {
    auto equip_error = [&] {
        if (!equip_errors) return;
        ui_items::EquipError e;
        // An absent inventory error is queued as 0, and only the low 8 bits of the code are kept.
        e.result = static_cast<uint8_t>(result.inventory_error.value_or(0));
        equip_errors->errors.push_back(e);
    };
    engine::log::debug(kStateLog, "net: send mail result: mail {} action {} error {}", result.mail_id, result.action,
                       result.error);
    if (result.action == kActionSend) {
        if (result.error == 0) {
            send_results.push_back({std::nullopt, true});
        } else if (result.error == 1) {
            equip_error();
            send_results.push_back({std::nullopt, false});
        } else {
            send_results.push_back({mail_error_key(result.error), false});
        }
        // A sent letter does not change this inbox, so no new list is asked for.
        return;
    }
    if (result.error == 1) {
        equip_error();
        return;
    }
    if (result.error != 0) {
        action_errors.push_back(mail_error_key(result.error));
        return;
    }
    if (result.action == kActionMoneyTaken || result.action == kActionItemTaken) {
        auto it = std::ranges::find(mails, result.mail_id, &MailListEntry::id);
        if (it != mails.end()) {
            const bool auction = it->mail_type == kAuctionMail;
            bool remove = false;
            // The taken part is cleared first and the rest decides whether the letter goes. An
            // auction letter with money and an item stays after the money is taken, since the item
            // is still there; taking the item then finds money 0 and removes it. A player's letter
            // with a text stays even when its item was the last thing in it.
            if (result.action == kActionMoneyTaken) {
                it->money = 0;
                remove = (it->flags & kMailDeleteWhenEmptied) != 0 || (auction && !it->item);
            } else {
                it->item.reset();
                remove = it->money == 0 && (auction || it->item_text_id == 0);
            }
            // Erasing invalidates `it`, so this is its last use. The delete request is sent ahead
            // of the list request below.
            if (remove) remove_index(static_cast<size_t>(it - mails.begin()), commands);
        }
    }
    // Reached by every successful action other than a send, also when the mail was not found or
    // the action is neither of the two takes.
    if (npc) send_to(commands, ClientCommand::make<ClientCommandKind::GetMailList>(*npc));
}

}  // namespace quarnel_app::ui_mail
