/*
 * Decodes mailbox and auction house message bodies into the structs of mail.hpp. Each reader puts
 * a BodyReader over the caller's cursor, reads the fields in wire order and passes the result
 * through finish. Some bodies change shape with their contents: result messages may end early or
 * carry a tail chosen by error and action, and a mail's sender field depends on its type. The
 * auction list is sized by the bytes that remain as well as by its count.
 */
#include "quarnel_protocol/messages/mail.hpp"

#include "quarnel_protocol/messages/body_reader.hpp"

namespace quarnel_protocol::messages::mail {

namespace {
constexpr size_t kMailReserve = 254;
// mail id, type, empty subject and the 17 words and byte that always follow
constexpr size_t kMinMailWire = 4 + 1 + 1 + 4 * 16 + 1;
}  // namespace

ParseResult<SendMailResult> read_send_mail_result(wire::ReadCursor& c) {
    BodyReader in(c);
    SendMailResult r;
    r.mail_id = in.u32();
    r.action = in.u32();
    r.error = in.u32();
    // The extra field is optional even when the codes call for it. A body that ends after the
    // three words is accepted, and both optionals stay empty.
    if (in.ok() && !in.at_end()) {
        // Error 1 is tested without regard to action, while the item guid needs both error 0 and
        // action 2. Other pairs read nothing more.
        if (r.error == 1) r.inventory_error = in.u32();
        else if (r.error == 0 && r.action == 2) r.item_taken = in.u64();
    }
    return finish(in, r);
}

ParseResult<MailListResult> read_mail_list_result(wire::ReadCursor& c) {
    BodyReader in(c);
    MailListResult r;
    const uint8_t n = in.u8();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    r.mails.reserve(reserve_hint(n, kMailReserve, in.remaining(), kMinMailWire));
    for (unsigned i = 0; i < n && in.ok(); ++i) {
        MailListEntry m;
        m.id = in.u32();
        m.mail_type = in.u8();
        // The sender's width depends on the type: 8 bytes for type 0, 4 for types 2 to 4, none for
        // type 1 or for 5 and up. A wrong choice would shift the subject and all that follows.
        if (m.mail_type == 0) m.sender_guid = in.u64();
        else if (m.mail_type >= 2 && m.mail_type <= 4) m.sender_id = in.u32();
        m.subject = in.cstring();
        m.item_text_id = in.u32();
        in.skip(4);
        m.stationery = in.u32();
        MailItem item;
        item.entry = in.u32();
        item.enchantment = in.u32();
        item.random_property = in.u32();
        item.suffix_factor = in.u32();
        item.stack = in.u8();
        item.spell_charges = in.u32();
        item.max_durability = in.u32();
        item.durability = in.u32();
        // The 29 item bytes are on the wire even for a mail without an item, so they are read
        // first and dropped if entry is 0.
        if (item.entry != 0) m.item = item;
        m.money = in.u32();
        m.cash_on_delivery = in.u32();
        m.flags = in.u32();
        m.expiry_days = in.f32();
        m.template_id = in.u32();
        r.mails.push_back(std::move(m));
    }
    return finish(in, std::move(r));
}

ParseResult<ItemTextQueryResponse> read_item_text_query_response(wire::ReadCursor& c) {
    BodyReader in(c);
    ItemTextQueryResponse r;
    r.text_id = in.u32();
    r.text = in.cstring();
    return finish(in, std::move(r));
}

ParseResult<ReceivedMail> read_received_mail(wire::ReadCursor& c) {
    BodyReader in(c);
    ReceivedMail r{in.f32()};
    return finish(in, r);
}

ParseResult<AuctionHello> read_auction_hello(wire::ReadCursor& c) {
    BodyReader in(c);
    AuctionHello r;
    r.auctioneer = in.u64();
    r.house = in.u32();
    return finish(in, r);
}

ParseResult<AuctionCommandResult> read_auction_command_result(wire::ReadCursor& c) {
    BodyReader in(c);
    using Tail = AuctionCommandResult::Tail;
    AuctionCommandResult r;
    r.auction = in.u32();
    r.action = in.u32();
    r.error = in.u32();
    // The tail is read only if bytes remain, and r.tail records which form was found. With no
    // match it stays None and the tail fields keep their zeros.
    if (in.ok() && !in.at_end()) {
        if (r.error == 0 && r.action == 2) {
            r.tail = Tail::Outbid;
            r.min_outbid = in.u32();
        } else if (r.error == 1) {
            r.tail = Tail::InventoryError;
            r.inventory_error = in.u32();
        } else if (r.error == 5) {
            // Sixteen bytes: the bidder's guid, the bid and the next minimum. min_outbid is also
            // filled by the Outbid form, so check tail before reading meaning into it.
            r.tail = Tail::HigherBid;
            r.higher_bidder = in.u64();
            r.higher_bid = in.u32();
            r.min_outbid = in.u32();
        }
    }
    return finish(in, r);
}

ParseResult<AuctionListResult> read_auction_list_result(wire::ReadCursor& c) {
    BodyReader in(c);
    AuctionListResult r;
    const uint32_t n = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // The count is a full 32-bit word, so the reserve is limited to the entries that fit in the
    // body: a count of 1000000 with 640 bytes left reserves 10.
    r.auctions.reserve(std::min<uint64_t>(n, in.remaining() / kAuctionEntryWire));
    // A list cut short ends quietly at the last whole entry.
    for (uint32_t i = 0; i < n && in.remaining() >= kAuctionEntryWire; ++i) {
        AuctionListEntry a;
        // These seven words are listed in wire order. With the fields below they must add up to
        // kAuctionEntryWire: 28 + 8 + 16 + 8 + 4 = 64.
        for (uint32_t* f : {&a.id, &a.entry, &a.enchantment, &a.random_property, &a.suffix_factor, &a.count,
                            &a.spell_charges})
            *f = in.u32();
        a.owner = in.u64();
        a.start_bid = in.u32();
        a.min_outbid = in.u32();
        a.buyout = in.u32();
        a.time_left_ms = in.u32();
        a.bidder = in.u64();
        a.current_bid = in.u32();
        r.auctions.push_back(a);
    }
    // If fewer than four bytes are left, the total falls back to the number of entries kept.
    r.total = in.remaining() >= 4 ? in.u32() : uint32_t(r.auctions.size());
    return finish(in, std::move(r));
}

ParseResult<AuctionBidderNotification> read_auction_bidder_notification(wire::ReadCursor& c) {
    BodyReader in(c);
    AuctionBidderNotification r;
    r.house = in.u32();
    r.auction = in.u32();
    // The bidder guid comes before the bid here but after outbid in the owner's message, and only
    // this one starts with the house.
    r.bidder = in.u64();
    r.bid = in.u32();
    r.outbid = in.u32();
    r.entry = in.u32();
    r.random_property = in.u32();
    return finish(in, r);
}

ParseResult<AuctionOwnerNotification> read_auction_owner_notification(wire::ReadCursor& c) {
    BodyReader in(c);
    AuctionOwnerNotification r;
    r.auction = in.u32();
    r.bid = in.u32();
    r.outbid = in.u32();
    r.bidder = in.u64();
    r.entry = in.u32();
    r.random_property = in.u32();
    return finish(in, r);
}

ParseResult<AuctionRemovedNotification> read_auction_removed_notification(wire::ReadCursor& c) {
    BodyReader in(c);
    AuctionRemovedNotification r;
    r.auction = in.u32();
    r.entry = in.u32();
    r.random_property = in.u32();
    return finish(in, r);
}

}  // namespace quarnel_protocol::messages::mail
