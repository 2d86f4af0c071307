// The mailbox: the inbox the server last sent for the mailbox in use, the letters' texts asked once per
// text id, and the answers to sent mail and inbox actions waiting for the feed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/query_cache/owners.hpp"
#include "quarnel_protocol/messages/mail.hpp"

namespace quarnel_app::net {
struct NetCommands;
}
namespace quarnel_app::ui_items {
struct EquipErrors;
}

namespace quarnel_app::ui_mail {

using quarnel_protocol::messages::mail::MailListEntry;
using quarnel_protocol::messages::mail::SendMailResult;

// The letter papers (Stationery.dbc) and gift wrappings (Package.dbc) the start-up loads; either may
// be missing.
using Stationery = entities::Stationery;
using Packages = entities::Packages;

// Mail types and flag bits of an inbox entry.
inline constexpr uint8_t kPlayerMail = 0;
inline constexpr uint8_t kAuctionMail = 2;
inline constexpr uint32_t kMailRead = 0x1;
inline constexpr uint32_t kMailReturned = 0x2;
inline constexpr uint32_t kMailTextCreated = 0x4;
inline constexpr uint32_t kMailDeleteWhenEmptied = 0x8;

// What a send-mail answer asks of the actions.
inline constexpr uint32_t kActionSend = 0;
inline constexpr uint32_t kActionMoneyTaken = 1;
inline constexpr uint32_t kActionItemTaken = 2;

// The answer to a sent letter: the line it shows (none for a success and for an equip error, which
// the inventory's own lines show) and whether the letter went.
struct SendOutcome {
    std::optional<std::string_view> key;
    bool success = false;
    bool operator==(const SendOutcome&) const = default;
};

// The GlobalStrings key of a mail result error (1, an equip error, has none of its own).
[[nodiscard]] std::string_view mail_error_key(uint32_t error);

struct MailOpen {
    std::optional<uint64_t> npc;          // the mailbox in use; none while closed
    std::optional<double> last_list_at;   // engine elapsed seconds of the last inbox check sent
    std::vector<MailListEntry> mails;     // server order, without expired or locally removed mails
    std::vector<SendOutcome> send_results;
    std::vector<uint32_t> removed;        // 1-based inbox positions removed locally, for the feed
    std::vector<std::string_view> action_errors;
    query_cache::MailItemTexts texts;     // letter texts by item-text id
    bool shown = false;                   // the feed fires MAIL_SHOW

    [[nodiscard]] bool open() const { return npc.has_value(); }
    // The mail at a 1-based inbox position; none for 0 or past the end.
    [[nodiscard]] MailListEntry* at(uint32_t position);
    [[nodiscard]] const MailListEntry* at(uint32_t position) const;

    // The player used the mailbox `mailbox`: another (or a first) mailbox starts an empty inbox whose
    // first check goes out at once. Sends nothing; the interface answers MAIL_SHOW with its check.
    void click(uint64_t mailbox);
    // Closes the mailbox; `removed` stays for the feed.
    void clear_session();
    // Text asks never answered are asked again (after a world login).
    void clear_pending() { texts.clear_pending(); }

    // The server's inbox: mails with no days left are dropped (and deleted when the mailbox is open);
    // the rest replace the inbox, open or not.
    void apply_list(std::span<const MailListEntry> entries, ::quarnel_app::net::NetCommands* commands);
    // A send-mail answer: queues the send outcome, removes emptied mails, asks for the inbox again,
    // queues equip errors and refusals.
    void apply_send_result(const SendMailResult& result, ui_items::EquipErrors* equip_errors,
                           ::quarnel_app::net::NetCommands* commands);
    // Takes the mail at index `i` (0-based) out of the inbox: deleted on the server when the mailbox
    // is open, its 1-based position queued for the feed.
    void remove_index(size_t i, ::quarnel_app::net::NetCommands* commands);
};

}  // namespace quarnel_app::ui_mail
