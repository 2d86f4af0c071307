// Mail and auction messages: a table of cases through the dispatch and the decoder.
#include <gtest/gtest.h>

#include "quarnel_protocol/messages/mail.hpp"
#include "quarnel_protocol/tests/messages/family_cases.hpp"

namespace quarnel_protocol::messages {
namespace {

using namespace family_cases;

// Builds mail and auction lists and runs them, with the smaller mail and auction messages, through
// run_case. mail_list writes a count and calls mail_entry for each mail, while auction_list lets
// the announced count, the whole entries and the stray bytes differ from one another. With these
// the table covers optional parts, lists that end early and tails that may be absent, and its
// lambdas look into the decoded records.
void mail_entry(fx::Out& o, uint8_t type, uint32_t item_entry) {
    o.u32(7).u8(type);
    // The sender's form depends on the type: 0 sends an 8-byte guid, 2 to 4 send a word, and 1
    // sends nothing. A wrong choice would shift the subject and all after it.
    if (type == 0) o.u64(0x99);
    if (type >= 2 && type <= 4) o.u32(3);
    // The item words are written even for entry 0, so an entry's length does not depend on having
    // an item.
    o.cstring("Hello").u32(1).u32(0).u32(41).u32(item_entry).u32(5).u32(6).u32(7).u8(2).u32(0).u32(50).u32(40);
    o.u32(100).u32(0).u32(0).f32(29.5f).u32(0);
}
Bytes mail_list(std::vector<std::pair<uint8_t, uint32_t>> mails) {
    auto o = out();
    // The count is one byte, so a list of 256 mails would announce 0; keep test lists below that.
    o.u8(uint8_t(mails.size()));
    for (auto [type, item] : mails) mail_entry(o, type, item);
    return o.bytes;
}
// Writes no total after the entries; a case that needs one appends it.
Bytes auction_list(uint32_t count, size_t whole, size_t spare) {
    auto o = out();
    o.u32(count);
    for (size_t i = 0; i < whole; ++i) {
        // One entry is 64 bytes: twelve words and two 8-byte values.
        o.u32(uint32_t(i)).u32(2589).u32(0).u32(0).u32(0).u32(20).u32(0).u64(5).u32(100).u32(5).u32(0).u32(3600000).u64(0).u32(0);
    }
    for (size_t i = 0; i < spare; ++i) o.u8(0xAB);
    return o.bytes;
}

class MailFamily : public testing::TestWithParam<Case> {};
TEST_P(MailFamily, Reads) { run_case(GetParam()); }

// The tails are the delicate part. Both command rows with tail checks start with the same words 1,
// 2, 5, so what follows decides: nothing gives None, and a guid with two words gives HigherBid.
// The send result likewise reads with three words alone, with an error word, or with an 8-byte
// item. The three notices are just bytes of 1 in the exact lengths 32, 28 and 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, MailFamily,
    testing::Values(
        ok("mail_list_empty", 0x23B, mail_list({}), PK::MailListResult, EK::MailList),
        ok("mail_list_senders_and_items", 0x23B, mail_list({{0, 0}, {1, 6948}, {3, 0}}), PK::MailListResult, EK::MailList,
           [](const ServerPacket& p) {
               auto& r = rec<mail::MailListResult>(p);
               ASSERT_EQ(r.mails.size(), 3u);
               EXPECT_EQ(r.mails[0].sender_guid, 0x99u);
               EXPECT_FALSE(r.mails[0].item);  // entry 0 even though the item fields are set
               // Type 1 has neither form of sender, and both fields must say so rather than hold
               // zero.
               EXPECT_FALSE(r.mails[1].sender_guid);
               EXPECT_FALSE(r.mails[1].sender_id);
               EXPECT_EQ(r.mails[1].subject, "Hello");
               // Item entry 6948 is not 0, so the same item words that were ignored for the first
               // mail count here.
               EXPECT_EQ(r.mails[1].item->durability, 40u);
               EXPECT_EQ(r.mails[2].sender_id, 3u);
               EXPECT_EQ(r.mails[2].expiry_days, 29.5f);
           }),
        bad("mail_list_hostile_count", 0x23B, [] {
            Bytes b = mail_list({{1, 0}});
            // Changes the count alone, so 255 mails are promised and one is there.
            b[0] = 255;
            return b;
        }()),
        ok("send_result_no_tail", 0x239, out().u32(1).u32(2).u32(1).bytes, PK::SendMailResult, EK::SendMailResult,
           [](const ServerPacket& p) { EXPECT_FALSE(rec<mail::SendMailResult>(p).inventory_error); }),
        ok("send_result_inventory_error", 0x239, out().u32(1).u32(0).u32(1).u32(18).bytes, PK::SendMailResult,
           EK::SendMailResult,
           [](const ServerPacket& p) { EXPECT_EQ(rec<mail::SendMailResult>(p).inventory_error, 18u); }),
        ok("send_result_item_taken", 0x239, out().u32(1).u32(2).u32(0).u64(0x1234).bytes, PK::SendMailResult,
           EK::SendMailResult,
           [](const ServerPacket& p) { EXPECT_EQ(rec<mail::SendMailResult>(p).item_taken, 0x1234u); }),
        ok("item_text", 0x244, out().u32(1).cstring("Dear").bytes, PK::ItemTextQueryResponse, EK::MailItemText),
        ok("received_mail", 0x285, out().f32(0).bytes, PK::ReceivedMail, EK::ReceivedMail),
        ok("auction_hello", 0x255, out().u64(1).u32(7).bytes, PK::AuctionHello, EK::AuctionHello),
        // a list cut short stops quietly at its last whole entry
        ok("auction_list_short_stops_quietly", 0x25C, auction_list(50, 3, 2), PK::AuctionListResult,
           EK::AuctionListResult,
           [](const ServerPacket& p) {
               auto& r = rec<mail::AuctionListResult>(p);
               EXPECT_EQ(r.auctions.size(), 3u);
               // The body ends without a total, so the number of entries read stands in for it,
               // not the announced 50.
               EXPECT_EQ(r.total, 3u);
               // The third entry is right only if the two before it were read at 64 bytes each.
               EXPECT_EQ(r.auctions[2].time_left_ms, 3600000u);
           },
           2, false),
        ok("auction_list_total", 0x25D, out().u32(0).u32(120).bytes, PK::AuctionOwnerListResult,
           EK::AuctionOwnerListResult,
           [](const ServerPacket& p) { EXPECT_EQ(rec<mail::AuctionListResult>(p).total, 120u); }, 0, false),
        ok("auction_bidder_list", 0x265, [] {
               Bytes b = auction_list(1, 1, 0);
               // Goes on writing behind the finished list to add the total that auction_list
               // leaves out.
               fx::Out o{b};
               return o.u32(1).bytes;
           }(), PK::AuctionBidderListResult, EK::AuctionBidderListResult, {}, 0, false),
        ok("command_no_tail", 0x25B, out().u32(1).u32(2).u32(5).bytes, PK::AuctionCommandResult, EK::AuctionCommandResult,
           [](const ServerPacket& p) {
               EXPECT_EQ(rec<mail::AuctionCommandResult>(p).tail, mail::AuctionCommandResult::Tail::None);
           }),
        ok("command_higher_bid", 0x25B, out().u32(1).u32(2).u32(5).u64(9).u32(300).u32(15).bytes,
           PK::AuctionCommandResult, EK::AuctionCommandResult,
           [](const ServerPacket& p) {
               auto& r = rec<mail::AuctionCommandResult>(p);
               EXPECT_EQ(r.tail, mail::AuctionCommandResult::Tail::HigherBid);
               EXPECT_EQ(r.higher_bid, 300u);
               EXPECT_EQ(r.min_outbid, 15u);
           }),
        ok("command_outbid", 0x25B, out().u32(1).u32(2).u32(0).u32(15).bytes, PK::AuctionCommandResult,
           EK::AuctionCommandResult),
        ok("bidder_notice", 0x25E, Bytes(32, 1), PK::AuctionBidderNotification, EK::AuctionBidderNotification),
        ok("owner_notice", 0x25F, Bytes(28, 1), PK::AuctionOwnerNotification, EK::AuctionOwnerNotification),
        ok("removed_notice", 0x28D, Bytes(12, 1), PK::AuctionRemovedNotification, EK::AuctionRemovedNotification)),
    case_name);

}  // namespace
}  // namespace quarnel_protocol::messages
