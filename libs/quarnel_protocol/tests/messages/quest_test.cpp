// Quest messages: a table of cases through the dispatch and the decoder.
#include <gtest/gtest.h>

#include "quarnel_protocol/messages/quest.hpp"
#include "quarnel_protocol/tests/messages/family_cases.hpp"

namespace quarnel_protocol::messages {
namespace {

using namespace family_cases;

// The three loops number their words by position, so a field read from the wrong place shows a
// wrong value. The body is 55 four-byte words and eight null-terminated strings: 220 + 8 = 228
// bytes with the strings empty, and the four letters of Kill bring it to 232.
Bytes quest_template() {
    auto o = out();
    // Word 0 is the quest id, set to 42 so that it cannot be taken for an index; words 1 to 14
    // hold their own index.
    for (uint32_t i = 0; i < 15; ++i) o.u32(i == 0 ? 42 : i);
    for (uint32_t i = 0; i < 20; ++i) o.u32(100 + i);
    o.u32(1).f32(2).f32(3).u32(4);
    o.cstring("").cstring("").cstring("").cstring("");
    // Four words per objective: objective 3 begins at word 3 * 4 = 12, which holds 212.
    for (uint32_t i = 0; i < 16; ++i) o.u32(200 + i);
    o.cstring("").cstring("").cstring("").cstring("Kill");
    return o.bytes;
}

class QuestFamily : public testing::TestWithParam<Case> {};
TEST_P(QuestFamily, Reads) { run_case(GetParam()); }

// An ok row gives the opcode, the body and the expected packet and event kinds, with an optional
// check of the record; a bad row expects a failure. GoogleTest needs the names from case_name to
// be unique. The two request_items rows differ in one word, the seventh after the strings: 3 reads
// as completable, 0 does not. In details_hostile_emotes a count of 0x40000000 is followed by only
// 8 bytes, so the read has to fail rather than believe the count.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuestFamily,
    testing::Values(
        ok("template_shortest_228_bytes", 0x05D, quest_template(), PK::QuestQueryResponse, EK::QuestTemplate,
           [](const ServerPacket& p) {
               auto& q = rec<quest::QuestTemplate>(p);
               EXPECT_EQ(q.id, 42u);
               EXPECT_EQ(q.next_in_chain, 9u);  // after the two dropped words
               // 119 is 100 + 19, the last word of the second block, so a slip earlier in that
               // block shows here.
               EXPECT_EQ(q.choice_items[11], 119u);
               EXPECT_EQ(q.objectives[3].creature_or_go, 212u);
               EXPECT_EQ(q.objectives[3].text, "Kill");
               EXPECT_EQ(quest_template().size(), 228u + 4);
           }),
        ok("quest_list_empty", 0x185, out().u64(1).cstring("Hi").u32(0).u32(0).u8(0).bytes, PK::QuestGiverQuestList,
           EK::QuestGreeting),
        ok("quest_list", 0x185, out().u64(1).cstring("Hi").u32(0).u32(0).u8(1).u32(5).u32(2).u32(10).cstring("Wolves").bytes,
           PK::QuestGiverQuestList, EK::QuestGreeting,
           [](const ServerPacket& p) { EXPECT_EQ(rec<quest::QuestGiverList>(p).entries.at(0).title, "Wolves"); }),
        ok("details", 0x188,
           out().u64(1).u32(5).cstring("T").cstring("D").cstring("O").u32(1).u32(1).u32(7).u32(1).u32(0).u32(0).u32(30)
               .u32(0).u32(2).u32(0).u32(0).u32(0).u32(0).bytes,
           PK::QuestGiverQuestDetails, EK::QuestDetail,
           [](const ServerPacket& p) {
               auto& r = rec<quest::QuestDetails>(p);
               // The body has a choice count of 1, one item of three words (7, 1, 0) and a reward
               // count of 0. Money comes right after the empty list, so it is 30 only if both
               // lists end in the right place.
               EXPECT_EQ(r.choice_rewards.size(), 1u);
               EXPECT_TRUE(r.rewards.empty());
               EXPECT_EQ(r.money, 30u);
           }),
        bad("item_block_one_short", 0x188, [] {
            auto o = out();
            // The count says 10 items but the loop writes nine of three words, 108 of the 120
            // bytes needed, so the tenth item runs off the end.
            o.u64(1).u32(5).cstring("T").cstring("D").cstring("O").u32(1).u32(10);
            for (int i = 0; i < 9; ++i) o.u32(1).u32(1).u32(1);
            return o.bytes;
        }()),
        bad("details_hostile_emotes", 0x188,
            out().u64(1).u32(5).cstring("T").cstring("D").cstring("O").u32(1).u32(0).u32(0).u32(0).u32(0).u32(0x40000000).u64(0).bytes),
        ok("request_items_completable", 0x18B,
           out().u64(1).u32(5).cstring("T").cstring("R").u32(0).u32(1).u32(0).u32(0).u32(0).u32(0).u32(3).u32(0).u32(0).bytes,
           PK::QuestGiverRequestItems, EK::QuestProgress,
           [](const ServerPacket& p) { EXPECT_TRUE(rec<quest::QuestRequestItems>(p).completable); }),
        ok("request_items_not_completable", 0x18B,
           out().u64(1).u32(5).cstring("T").cstring("R").u32(0).u32(1).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).bytes,
           PK::QuestGiverRequestItems, EK::QuestProgress,
           [](const ServerPacket& p) { EXPECT_FALSE(rec<quest::QuestRequestItems>(p).completable); }),
        ok("offer_reward_skips_emotes", 0x18D,
           out().u64(1).u32(5).cstring("T").cstring("O").u32(1).u32(2).u64(0).u64(0).u32(0).u32(1).u32(9).u32(1).u32(2)
               .u32(50).u32(0).u32(0).bytes,
           PK::QuestGiverOfferReward, EK::QuestOffer,
           [](const ServerPacket& p) {
               // An emote count of 2 and two 8-byte entries stand before the item counts. Skipping
               // the wrong number of bytes would move item 9 and money 50 to other words.
               auto& r = rec<quest::QuestOfferReward>(p);
               EXPECT_EQ(r.rewards.at(0).item, 9u);
               EXPECT_EQ(r.money, 50u);
           }),
        ok("invalid", 0x18F, out().u32(13).bytes, PK::QuestGiverQuestInvalid, EK::QuestGiverInvalid),
        ok("complete_no_items", 0x191, out().u32(5).u32(0).u32(100).u32(20).u32(0).bytes, PK::QuestGiverQuestComplete,
           EK::QuestComplete),
        ok("complete_items", 0x191, out().u32(5).u32(0).u32(100).u32(20).u32(1).u32(7).u32(2).bytes,
           PK::QuestGiverQuestComplete, EK::QuestComplete,
           [](const ServerPacket& p) { EXPECT_EQ(rec<quest::QuestComplete>(p).items.size(), 1u); }),
        ok("add_kill", 0x199, out().u32(5).u32(6).u32(1).u32(8).u64(9).bytes, PK::QuestUpdateAddKill,
           EK::QuestObjectiveKill),
        ok("add_item", 0x19A, out().u32(5).u32(6).bytes, PK::QuestUpdateAddItem, EK::QuestObjectiveItem),
        ok("confirm_accept", 0x19C, out().u32(5).cstring("Share").u64(9).bytes, PK::QuestConfirmAccept,
           EK::QuestConfirmAccept),
        ok("push_result", 0x276, out().u64(9).u8(3).bytes, PK::QuestPushResult, EK::QuestPushResult)),
    case_name);

}  // namespace
}  // namespace quarnel_protocol::messages
