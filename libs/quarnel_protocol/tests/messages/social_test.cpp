// Social, chat, channel, meeting-stone and GM-ticket messages: a table of cases through the dispatch
// and the decoder.
#include <gtest/gtest.h>

#include "quarnel_protocol/messages/social.hpp"
#include "quarnel_protocol/tests/messages/family_cases.hpp"

namespace quarnel_protocol::messages {
namespace {

using namespace family_cases;

// Starts a chat body with the type byte and one 32-bit word; what follows depends on the type, so
// the rows add it themselves. The builder is returned by value, so a row can go on chaining after
// the temporary made by out() is gone.
fx::Out chat(uint8_t type) { return std::move(out().u8(type).u32(7)); }

class SocialFamily : public testing::TestWithParam<Case> {};
TEST_P(SocialFamily, Reads) { run_case(GetParam()); }

// Chat lengths count the terminator: "hi" is sent as 3. A length of 0 has no bytes at all, not
// even a terminator, but the tag byte must still follow, as the two chat_empty_text rows show. The
// overrun rows also check the message: 50 is declared where "Wolf" and its terminator leave 5
// bytes. In channel_list_hostile_count the count 0xFFFFFFFF is followed by a single 9-byte member,
// so the read must end in an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, SocialFamily,
    testing::Values(
        ok("chat_say_two_guids", 0x096, chat(0).u64(1).u64(2).u32(3).cstring("hi").u8(0).bytes, PK::MessageChat, EK::Chat,
           [](const ServerPacket& p) {
               auto& m = rec<social::ChatMessage>(p);
               // Type 0 carries two GUIDs before the text, sender first. Reading only one would
               // take the second GUID's bytes for the text length.
               EXPECT_EQ(m.sender, 1u);
               EXPECT_EQ(m.target, 2u);
               EXPECT_EQ(m.text, "hi");
               // This type has no name on the wire, so the name is absent, which is not the same
               // as the present but empty name of type 11 below.
               EXPECT_FALSE(m.sender_name);
           }),
        ok("chat_system_sender_only", 0x096, chat(10).u64(1).u32(3).cstring("hi").u8(4).bytes, PK::MessageChat, EK::Chat,
           [](const ServerPacket& p) {
               // Type 10 has one GUID, and the target keeps the value 0. The text length comes
               // straight after the sender.
               EXPECT_EQ(rec<social::ChatMessage>(p).target, 0u);
               // The tag is the last byte, after the text, so 4 is found only if the text and its
               // terminator were consumed exactly.
               EXPECT_EQ(rec<social::ChatMessage>(p).chat_tag, 4);
           }),
        ok("chat_creature_say_empty_name", 0x096, chat(11).u64(1).u32(0).u64(2).u32(3).cstring("hi").u8(0).bytes,
           PK::MessageChat, EK::Chat,
           [](const ServerPacket& p) {
               // A name length of 0 gives an empty name that is still present. The target GUID
               // follows at once, with no terminator to skip.
               EXPECT_EQ(rec<social::ChatMessage>(p).sender_name, "");
               EXPECT_EQ(rec<social::ChatMessage>(p).target, 2u);
           }),
        ok("chat_creature_emote_named", 0x096, chat(13).u32(5).cstring("Wolf").u64(2).u32(3).cstring("hi").u8(0).bytes,
           PK::MessageChat, EK::Chat,
           [](const ServerPacket& p) {
               EXPECT_EQ(rec<social::ChatMessage>(p).sender_name, "Wolf");
               // Type 13 opens with the name length instead of a sender GUID, so the sender stays
               // 0 and the name is the only identity given.
               EXPECT_EQ(rec<social::ChatMessage>(p).sender, 0u);
           }),
        bad("chat_creature_name_overrun", 0x096, chat(26).u32(50).cstring("Wolf").bytes,
            "chat text length 50 exceeds remaining 5"),
        ok("chat_channel", 0x096, chat(14).cstring("General").u32(0).u64(1).u32(3).cstring("hi").u8(0).bytes,
           PK::MessageChat, EK::Chat,
           [](const ServerPacket& p) { EXPECT_EQ(rec<social::ChatMessage>(p).channel, "General"); }),
        bad("chat_text_overrun", 0x096, chat(10).u64(1).u32(5).raw({'h', 'i', 0, 0}).bytes,
            "chat text length 5 exceeds remaining 4"),
        ok("chat_empty_text", 0x096, chat(10).u64(1).u32(0).u8(2).bytes, PK::MessageChat, EK::Chat),
        bad("chat_empty_text_without_tag", 0x096, chat(10).u64(1).u32(0).bytes),
        ok("channel_mode_change", 0x099, out().u8(12).cstring("Trade").u64(5).u8(1).u8(2).bytes, PK::ChannelNotify,
           EK::ChannelNotify,
           [](const ServerPacket& p) {
               // The notice type byte picks the form of the tail. std::get throws if the variant
               // holds another form, so this line also checks that type 12 leads to ModeChange.
               auto& t = std::get<social::notice::ModeChange>(rec<social::ChannelNotify>(p).tail);
               EXPECT_EQ(t.old_flags, 1);
               EXPECT_EQ(t.new_flags, 2);
           }),
        ok("channel_flags", 0x099, out().u8(2).cstring("Trade").u32(0x18).u32(0).bytes, PK::ChannelNotify,
           EK::ChannelNotify,
           [](const ServerPacket& p) {
               // The tail is two words, 0x18 and 0, and the flags come from the first.
               EXPECT_EQ(std::get<social::notice::Flags>(rec<social::ChannelNotify>(p).tail).flags, 0x18u);
           }),
        ok("channel_name_tail", 0x099, out().u8(9).cstring("Trade").cstring("Bob").bytes, PK::ChannelNotify,
           EK::ChannelNotify),
        ok("channel_two_guids", 0x099, out().u8(20).cstring("Trade").u64(1).u64(2).bytes, PK::ChannelNotify,
           EK::ChannelNotify),
        ok("channel_type_31_nothing", 0x099, out().u8(31).cstring("Trade").bytes, PK::ChannelNotify, EK::ChannelNotify,
           [](const ServerPacket& p) {
               // Type 31 is known and ends after the channel name. The next number, 32, is refused
               // although its body has 8 more bytes, and 40 is refused with none; the error prints
               // the type in hex, so 40 appears as 0x28.
               EXPECT_TRUE(std::holds_alternative<social::notice::Nothing>(rec<social::ChannelNotify>(p).tail));
           }),
        bad("channel_type_32_unknown", 0x099, out().u8(32).cstring("Trade").u64(1).bytes, "unknown notice type 0x20"),
        bad("channel_type_40_unknown", 0x099, out().u8(40).cstring("Trade").bytes, "unknown notice type 0x28"),
        ok("channel_list", 0x09B, out().cstring("Trade").u8(1).u32(2).u64(1).u8(0).u64(2).u8(1).bytes, PK::ChannelList,
           EK::ChannelList,
           [](const ServerPacket& p) { EXPECT_EQ(rec<social::ChannelList>(p).members.size(), 2u); }),
        bad("channel_list_hostile_count", 0x09B, out().cstring("Trade").u8(1).u32(0xFFFFFFFF).u64(1).u8(0).bytes),
        ok("friends", 0x067, out().u8(2).u64(1).u8(0).u64(2).u8(1).u32(12).u32(60).u32(1).bytes, PK::FriendList,
           EK::FriendList,
           [](const ServerPacket& p) {
               auto& f = rec<social::FriendList>(p).friends;
               // Stops the check here on a wrong size, because the lines below index both entries.
               ASSERT_EQ(f.size(), 2u);
               // Entries vary in length. Status 0 ends the first friend after 9 bytes, so its
               // level stays 0; status 1 adds three words, 12, 60 and 1, and the level is the
               // middle one. Reading those words for an offline friend would swallow the next
               // entry.
               EXPECT_EQ(f[0].level, 0u);
               EXPECT_EQ(f[1].level, 60u);
           }),
        ok("friend_online", 0x068, out().u8(2).u64(1).u8(1).u32(12).u32(60).u32(1).bytes, PK::FriendStatus,
           EK::FriendStatus,
           [](const ServerPacket& p) { EXPECT_EQ(rec<social::FriendStatus>(p).online->area, 12u); }),
        ok("friend_removed", 0x068, out().u8(5).u64(1).bytes, PK::FriendStatus, EK::FriendStatus),
        ok("ignore_empty", 0x06B, out().u8(0).bytes, PK::IgnoreList, EK::IgnoreList),
        ok("ignore", 0x06B, out().u8(2).u64(1).u64(2).bytes, PK::IgnoreList, EK::IgnoreList),
        ok("who", 0x063, out().u32(1).u32(9).cstring("Ann").cstring("G").u32(60).u32(1).u32(1).u32(12).bytes, PK::Who,
           EK::WhoResults, [](const ServerPacket& p) { EXPECT_EQ(rec<social::WhoResults>(p).matched, 9u); }),
        ok("notification", 0x1CB, out().cstring("Hey").bytes, PK::Notification, EK::Notification),
        ok("played_time", 0x1CD, out().u32(1).u32(2).bytes, PK::PlayedTime, EK::PlayedTime),
        ok("random_roll", 0x1FB, out().u32(1).u32(100).u32(42).u64(5).bytes, PK::RandomRoll, EK::RandomRoll),
        ok("ticket_none", 0x212, out().u32(10).bytes, PK::GmTicketGetTicket, EK::GmTicket,
           [](const ServerPacket& p) { EXPECT_FALSE(rec<social::GmTicketGetTicket>(p).ticket); }),
        ok("ticket", 0x212, out().u32(6).cstring("Stuck").u8(2).f32(1).f32(2).f32(3).u8(0).u8(1).bytes,
           PK::GmTicketGetTicket, EK::GmTicket,
           [](const ServerPacket& p) { EXPECT_EQ(rec<social::GmTicketGetTicket>(p).ticket->text, "Stuck"); }),
        ok("ticket_system_status", 0x21B, out().u32(1).bytes, PK::GmTicketSystemStatus, EK::GmTicketSystemStatus),
        ok("stone_set_queue", 0x295, out().u32(1).u8(2).bytes, PK::MeetingStoneSetQueue, EK::MeetingStoneSetQueue),
        ok("stone_member_added", 0x299, out().u64(9).bytes, PK::MeetingStoneNotice, EK::MeetingStoneNotice,
           [](const ServerPacket& p) {
               // The body is only the 8-byte GUID, so the kind 2 cannot come from it; it is set
               // according to the message that was read.
               EXPECT_EQ(rec<MeetingStoneNotice>(p).kind, 2);
               EXPECT_EQ(rec<MeetingStoneNotice>(p).guid, 9u);
           }),
        ok("stone_join_failed", 0x2BB, out().u8(4).bytes, PK::MeetingStoneNotice, EK::MeetingStoneNotice,
           [](const ServerPacket& p) { EXPECT_EQ(rec<MeetingStoneNotice>(p).reason, 4); })),
    case_name);

// The two meeting-stone notices have readers of their own (the table above reads their whole
// bodies through the dispatch): one byte short is the read error with the cursor at the end.
TEST(MeetingStoneReaders, FailOneByteShort) {
    using Reader = ParseResult<MeetingStoneNotice> (*)(wire::ReadCursor&);
    // Both readers have the same signature, so plain function pointers let one loop drive them. A
    // body needs at least one byte, since the loop cuts one off.
    const struct {
        const char* what;
        Reader read;
        Bytes body;
    } cases[] = {
        {"member added", social::read_meeting_stone_member_added, out().u64(0x0102030405060708).bytes},
        {"join failed", social::read_meeting_stone_join_failed, out().u8(4).bytes},
    };
    for (const auto& c : cases) {
        // Leaves 7 of the 8 GUID bytes in the first case and an empty body in the second.
        const Bytes cut(c.body.begin(), c.body.end() - 1);
        wire::ReadCursor short_body(cut);
        auto failed = c.read(short_body);
        // An ASSERT returns from the whole test, so error() is never asked of a result that
        // succeeded, and a failure in the first case skips the second.
        ASSERT_FALSE(failed) << c.what;
        EXPECT_EQ(failed.error().text, "failed to fill whole buffer") << c.what;
        // Only the first case tells much here: its cursor has to move over the 7 bytes that were
        // left, while the empty body of the second is at its end from the start.
        EXPECT_TRUE(short_body.at_end()) << c.what;
    }
}

}  // namespace
}  // namespace quarnel_protocol::messages
