// The mailbox and the auction house. Result codes pass through as sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_protocol::messages::mail {

// An item attached to a mail. read_mail_list_result stores one only if entry is not 0, so a
// present MailListEntry::item has a real entry number.
struct MailItem {
    uint32_t entry = 0, enchantment = 0, random_property = 0, suffix_factor = 0;
    uint8_t stack = 0;
    uint32_t spell_charges = 0, max_durability = 0, durability = 0;
};
// At most one of the two senders is set, as mail_type decides: 0 gives the guid, 2 to 4 the id,
// and other types leave both empty.
struct MailListEntry {
    uint32_t id = 0;
    uint8_t mail_type = 0;
    std::optional<uint64_t> sender_guid;  // a player's mail
    std::optional<uint32_t> sender_id;    // from a creature, object or the auction house
    std::string subject;
    uint32_t item_text_id = 0, stationery = 0;
    std::optional<MailItem> item;
    uint32_t money = 0, cash_on_delivery = 0, flags = 0;
    float expiry_days = 0;
    uint32_t template_id = 0;
};
struct MailListResult { std::vector<MailListEntry> mails; };
// The two optionals are never both set. Either can be missing even with its matching codes,
// because the body may end after the three words, so test the optional and not the codes.
struct SendMailResult {
    uint32_t mail_id = 0, action = 0, error = 0;
    std::optional<uint32_t> inventory_error;  // error 1
    std::optional<uint64_t> item_taken;        // error 0, action 2
};
struct ItemTextQueryResponse { uint32_t text_id = 0; std::string text; };
struct ReceivedMail { float value = 0; };

struct AuctionHello { uint64_t auctioneer = 0; uint32_t house = 0; };
// Fields are declared in the order they have on the wire, 64 bytes in all.
struct AuctionListEntry {
    uint32_t id = 0, entry = 0, enchantment = 0, random_property = 0, suffix_factor = 0, count = 0, spell_charges = 0;
    uint64_t owner = 0;
    uint32_t start_bid = 0, min_outbid = 0, buyout = 0, time_left_ms = 0;
    uint64_t bidder = 0;
    uint32_t current_bid = 0;
};
// total is the number sent after the entries, or the size of auctions if none could be read, so do
// not use it to index the vector.
struct AuctionListResult { std::vector<AuctionListEntry> auctions; uint32_t total = 0; };
struct AuctionCommandResult {
    enum class Tail : uint8_t { None, Outbid, InventoryError, HigherBid };
    uint32_t auction = 0, action = 0, error = 0;
    // Tells a field that was sent as 0 from one that was not sent: with None, all four fields
    // below are just their defaults.
    Tail tail = Tail::None;
    uint32_t min_outbid = 0;       // Outbid and HigherBid
    uint32_t inventory_error = 0;  // InventoryError
    uint64_t higher_bidder = 0;    // HigherBid
    uint32_t higher_bid = 0;       // HigherBid
};
struct AuctionBidderNotification {
    uint32_t house = 0, auction = 0;
    uint64_t bidder = 0;
    uint32_t bid = 0, outbid = 0, entry = 0, random_property = 0;
};
// Has no house field, unlike AuctionBidderNotification.
struct AuctionOwnerNotification {
    uint32_t auction = 0, bid = 0, outbid = 0;
    uint64_t bidder = 0;
    uint32_t entry = 0, random_property = 0;
};
struct AuctionRemovedNotification { uint32_t auction = 0, entry = 0, random_property = 0; };

// Used both to cap the reserve and to decide whether another whole entry remains. It must equal
// what the loop in read_auction_list_result consumes, or entries would be dropped or read past the
// end.
inline constexpr size_t kAuctionEntryWire = 64;

ParseResult<SendMailResult> read_send_mail_result(wire::ReadCursor& c);
ParseResult<MailListResult> read_mail_list_result(wire::ReadCursor& c);
ParseResult<ItemTextQueryResponse> read_item_text_query_response(wire::ReadCursor& c);
ParseResult<ReceivedMail> read_received_mail(wire::ReadCursor& c);
ParseResult<AuctionHello> read_auction_hello(wire::ReadCursor& c);
ParseResult<AuctionCommandResult> read_auction_command_result(wire::ReadCursor& c);
ParseResult<AuctionListResult> read_auction_list_result(wire::ReadCursor& c);
ParseResult<AuctionBidderNotification> read_auction_bidder_notification(wire::ReadCursor& c);
ParseResult<AuctionOwnerNotification> read_auction_owner_notification(wire::ReadCursor& c);
ParseResult<AuctionRemovedNotification> read_auction_removed_notification(wire::ReadCursor& c);

}  // namespace quarnel_protocol::messages::mail
