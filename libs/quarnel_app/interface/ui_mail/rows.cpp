/*
 * Turns one inbox letter into the row the interface shows, starting from the raw entry and adding
 * whatever the given sources can answer at that moment. The plain fields are set first, then the
 * row passes through the item step and, for auction mail, the auction step, which may overwrite
 * the raw subject. Nothing is kept between calls: a source without an answer leaves its field as
 * it was, and a later call builds the row anew.
 */
#include "quarnel_app/interface/ui_mail/rows.hpp"

#include <utility>

#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/npc_text/npc_text.hpp"
#include "quarnel_app/interface/ui_mail/invoice.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_formats/stationery.hpp"

namespace quarnel_app::ui_mail {

namespace {

using quarnel_protocol::messages::items::ItemInfo;
using quarnel_ui::script::mail::MailInvoice;

constexpr std::string_view kDefaultStationery = "STATIONERYTEST";
constexpr std::string_view kGmIcon = "Interface\\Icons\\Mail_GMIcon";
constexpr std::string_view kLetterIcon = "Interface\\Icons\\INV_Misc_Note_01";

// The template with every "%s" replaced by `name`.
std::string with_name(std::string text, std::string_view name) {
    // The search resumes behind the inserted name, so a "%s" inside the name itself is not
    // replaced again. "Won: %s" with "Bow" matches at 5, becomes "Won: Bow", and the search goes
    // on from 8.
    for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + name.size()))
        text.replace(at, 2, name);
    return text;
}

const ItemInfo* template_of(uint32_t entry, const RowSources& from) {
    return from.items ? from.items->template_of(entry, 0, from.commands) : nullptr;
}

std::optional<std::string> name_of(uint64_t guid, const RowSources& from) {
    return from.names ? from.names->resolve(guid, from.commands) : std::nullopt;
}

// Id 0 means the letter has no text. It gives null just like a text that has not arrived, so
// callers cannot tell the two apart.
const std::string* text_of(const MailListEntry& entry, const RowSources& from) {
    return entry.item_text_id != 0 && from.texts ? from.texts->get(entry.item_text_id) : nullptr;
}

void resolve_item(const MailListEntry& entry, const RowSources& from, MailInboxRow& row) {
    if (!entry.item) return;
    const auto& item = *entry.item;
    // These three come from the letter itself and are set before the template lookup, so they are
    // present even while the template is unknown; name, quality and icons wait for it.
    row.item_count = item.stack;
    row.item_id = item.entry;
    row.item_random_property = item.random_property;
    const ItemInfo* info = template_of(item.entry, from);
    if (!info) return;
    row.item_name = from.rolls.name(info->name, int32_t(item.random_property));
    row.item_quality = info->quality;
    if (from.displays)
        if (const auto* display = from.displays->get(info->display_info_id); display && display->icon)
            row.item_icon = display->icon;
    row.package_icon = row.item_icon;
}

// The readable subject of an auction-house letter and, for a won or sold auction whose text is
// here, its invoice.
void resolve_auction(const MailListEntry& entry, const RowSources& from, MailInboxRow& row) {
    const std::optional<invoice::Subject> subject = invoice::parse_subject(entry.subject);
    if (!subject) return;
    const ItemInfo* info = template_of(subject->item_entry, from);
    // The raw subject is replaced only when the template, the action's key and its global string
    // are all there; otherwise it stays as sent.
    if (info && from.globals)
        if (const auto key = auction_subject_key(subject->action))
            if (const std::optional<std::string> text = from.globals(*key)) row.subject = with_name(*text, info->name);

    const bool sold = subject->action == invoice::kSold;
    // Set before the text is looked up, so a won or sold letter counts as an invoice letter while
    // its invoice is still empty.
    row.is_invoice = subject->action == invoice::kWon || sold;
    if (!row.is_invoice) return;
    const std::string* text = text_of(entry, from);
    if (!text) return;
    const std::optional<invoice::Body> body = invoice::parse_body(*text, sold);
    if (!body) return;
    // Resolved before `info` is tested, so that an unknown template does not hold back the request
    // for the name.
    const std::optional<std::string> party = name_of(body->guid, from);
    if (!party || !info) return;
    row.invoice = MailInvoice{info->name, *party, body->bid, body->buyout, body->deposit, body->cut, sold};
}

}  // namespace

std::optional<std::string_view> auction_subject_key(uint32_t action) {
    switch (action) {
        case 0: return "AUCTION_OUTBID_MAIL_SUBJECT";
        case 1: return "AUCTION_WON_MAIL_SUBJECT";
        case 2: return "AUCTION_SOLD_MAIL_SUBJECT";
        case 3: return "AUCTION_EXPIRED_MAIL_SUBJECT";
        case 4:
        case 5: return "AUCTION_REMOVED_MAIL_SUBJECT";
        default: return std::nullopt;
    }
}

MailInboxRow resolve_row(const MailListEntry& entry, const RowSources& from) {
    MailInboxRow row;
    row.subject = entry.subject;
    row.stationery_texture =
        from.stationery ? from.stationery->texture(entry.stationery) : std::string(kDefaultStationery);
    row.is_gm = entry.stationery == kGmStationery;
    row.inbox_icon = std::string(row.is_gm ? kGmIcon : kLetterIcon);
    if (entry.sender_guid) row.sender = name_of(*entry.sender_guid, from);

    resolve_item(entry, from, row);
    if (entry.mail_type == kAuctionMail) resolve_auction(entry, from, row);

    if (const std::string* text = text_of(entry, from)) {
        const world_state::WorldStates none{};
        row.body = npc_text::substitute_checked(*text, from.world_states ? *from.world_states : none, from.player).text;
    }

    row.money = entry.money;
    row.cod = entry.cash_on_delivery;
    row.days_left = entry.expiry_days;
    row.was_read = (entry.flags & kMailRead) != 0;
    row.was_returned = (entry.flags & kMailReturned) != 0;
    row.text_created = (entry.flags & kMailTextCreated) != 0;
    // Reads was_returned, so it has to follow that assignment. can_delete builds on it: an
    // unreturned letter with a sender and 50 money gives can_reply true and can_delete false; once
    // returned, can_reply is false and can_delete true, whatever it carries.
    row.can_reply = entry.sender_guid.has_value() && !row.was_returned;
    // Depends on the text id alone; an attached item or money does not count here.
    row.is_takeable = entry.item_text_id != 0;
    // A player's letter that carries something has to be returned rather than deleted.
    row.can_delete = !row.can_reply || (!entry.item && entry.money == 0);
    return row;
}

}  // namespace quarnel_app::ui_mail
