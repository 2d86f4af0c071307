// Gossip, NPC text, trainer, taxi, game-object and page-text messages, and the greeting choice: a
// table of cases through the dispatch and the decoder.
#include <gtest/gtest.h>

#include <limits>

#include "quarnel_protocol/messages/gossip.hpp"
#include "quarnel_protocol/tests/messages/family_cases.hpp"

namespace quarnel_protocol::messages {
namespace {

using namespace family_cases;

// Checks the reading of gossip, trainer, taxi, object and page bodies, and separately the choice
// of a greeting. The table rows go through run_case, which parses the body, runs the row's check
// on the record and then compares the first decoded event. The greeting test skips packets and
// calls select_greeting with ready-made blocks and a fixed roll, so its results are repeatable.
// This helper writes an NPC text body with a chosen number of blocks, which lets one row be
// complete and another fall short.
Bytes npc_text(size_t blocks) {
    auto o = out();
    o.u32(77);
    for (size_t i = 0; i < blocks; ++i) {
        // No block count is written, so the reader has to expect a fixed eight: npc_text(8)
        // parses, and npc_text(7) runs out of bytes. Just block 0 has text, and the strings of the
        // others are bare terminators.
        o.f32(0.5f).cstring(i == 0 ? "Hello" : "").cstring("");
        // Seven more words close each block. Leaving one out would shift the start of the next
        // block by 4 bytes.
        for (int k = 0; k < 7; ++k) o.u32(0);
    }
    return o.bytes;
}

class GossipFamily : public testing::TestWithParam<Case> {};
TEST_P(GossipFamily, Reads) { run_case(GetParam()); }

// The hidden taxi row expects a packet but no event: a leading 0 ends the body after 4 bytes, and
// the decoder must stay silent. In the 48-byte row, 4 + 8 + 4 bytes precede a mask of eight words,
// and its set top bit is looked for in the last word.
INSTANTIATE_TEST_SUITE_P(
    Cases, GossipFamily,
    testing::Values(
        ok("menu_empty_20_bytes", 0x17D, out().u64(1).u32(2).u32(0).u32(0).bytes, PK::GossipMessage, EK::GossipMenu),
        ok("menu", 0x17D, out().u64(1).u32(2).u32(1).u32(0).u8(3).u8(1).cstring("Train").u32(1).u32(5).u32(2).u32(10).cstring("Q").bytes,
           PK::GossipMessage, EK::GossipMenu,
           [](const ServerPacket& p) {
               auto& r = rec<gossip::GossipMenu>(p);
               EXPECT_TRUE(r.options.at(0).coded);
               // The quest title lies behind the option's variable-length text and the quest
               // count, so reading "Q" shows that the option was consumed exactly.
               EXPECT_EQ(r.quests.at(0).title, "Q");
           }),
        bad("menu_hostile_count", 0x17D, out().u64(1).u32(2).u32(0xFFFFFFFF).u32(0).u8(3).u8(1).cstring("x").bytes),
        ok("poi", 0x224, out().u32(1).f32(2).f32(3).u32(4).u32(5).cstring("Inn").bytes, PK::GossipPoi, EK::GossipPoi),
        ok("npc_text_eight_blocks", 0x180, npc_text(8), PK::NpcTextUpdate, EK::NpcGreeting,
           [](const ServerPacket& p) { EXPECT_EQ(rec<gossip::NpcText>(p).blocks[0].first, "Hello"); }),
        bad("npc_text_seven_blocks", 0x180, npc_text(7)),
        ok("taxi_hidden_4_bytes", 0x1A9, out().u32(0).bytes, PK::ShowTaxiNodes, std::nullopt),
        ok("taxi_48_bytes", 0x1A9, out().u32(1).u64(2).u32(3).u32(1).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0x80000000).bytes,
           PK::ShowTaxiNodes, EK::TaxiNodesShown,
           [](const ServerPacket& p) { EXPECT_EQ(rec<gossip::TaxiNodes>(p).mask[7], 0x80000000u); }),
        ok("taxi_status", 0x1AB, out().u64(1).u8(1).bytes, PK::TaxiNodeStatus, EK::TaxiNodeStatus),
        ok("taxi_reply", 0x1AE, out().u32(3).bytes, PK::ActivateTaxiReply, EK::ActivateTaxiReply),
        ok("trainer_empty_then_title", 0x1B1, out().u64(1).u32(0).u32(0).cstring("Hello").bytes, PK::TrainerList,
           EK::TrainerList, [](const ServerPacket& p) { EXPECT_EQ(rec<gossip::TrainerList>(p).title, "Hello"); }),
        ok("trainer_one_spell", 0x1B1,
           out().u64(1).u32(0).u32(1).u32(133).u8(0).u32(100).u32(1).u32(0).u8(4).u32(0).u32(0).u32(0).u32(0).u32(9).cstring("").bytes,
           PK::TrainerList, EK::TrainerList,
           [](const ServerPacket& p) {
               auto& s = rec<gossip::TrainerList>(p).spells.at(0);
               EXPECT_EQ(s.cost, 100u);
               // The two profession flags are adjacent words, 1 and then 0, so reading them in the
               // wrong order would fail both this check and the next.
               EXPECT_TRUE(s.can_learn_first_profession);
               EXPECT_FALSE(s.first_profession_rank);
               EXPECT_EQ(s.required_level, 4);
               // The 9 is the last word of the spell, after four zero words and right before the
               // list's title.
               EXPECT_EQ(s.extra, 9u);
           }),
        ok("trainer_bought", 0x1B3, out().u64(1).u32(2).bytes, PK::TrainerBuySucceeded, EK::TrainerBuySucceeded),
        ok("trainer_failed", 0x1B4, out().u64(1).u32(2).u32(3).bytes, PK::TrainerBuyFailed, EK::TrainerBuyFailed),
        ok("object_not_found", 0x05F, out().u32(0x8000002A).bytes, PK::GameobjectQueryResponse, EK::GameObjectInfo,
           [](const ServerPacket& p) {
               // The top bit marks an object that was not found, and the rest is the entry:
               // 0x8000002A without it is 0x2A, or 42. Such a body ends here, so info stays empty.
               EXPECT_EQ(rec<gossip::GameObjectQueryResponse>(p).entry, 42u);
               EXPECT_FALSE(rec<gossip::GameObjectQueryResponse>(p).info);
           }),
        ok("object_template", 0x05F, [] {
               // A lambda called on the spot builds this body, since the loop below cannot be
               // written inside the chained expression.
               auto o = out();
               o.u32(42).u32(3).u32(99).cstring("Chest").cstring("").cstring("").cstring("").cstring("");
               // Each word holds its own index, so the check that data[23] is 23 would reveal a
               // lost or extra word or string before it.
               for (uint32_t i = 0; i < 24; ++i) o.u32(i);
               return o.bytes;
           }(), PK::GameobjectQueryResponse, EK::GameObjectInfo,
           [](const ServerPacket& p) { EXPECT_EQ(rec<gossip::GameObjectQueryResponse>(p).info->data[23], 23u); }),
        ok("custom_anim", 0x0B3, out().u64(1).u32(2).bytes, PK::GameobjectCustomAnim, EK::GameObjectCustomAnim),
        ok("despawn_anim", 0x215, out().u64(1).bytes, PK::GameobjectDespawnAnim, EK::GameObjectDespawnAnim),
        ok("page_text", 0x05B, out().u32(1).cstring("Once").u32(2).bytes, PK::PageTextQueryResponse, EK::PageText)),
    case_name);

TEST(GossipGreeting, ChosenByProbability) {
    std::vector<gossip::NpcTextBlock> blocks{{"A", "", 0.5f}, {"B", "b", 0.5f}};
    // Both blocks weigh 0.5, and the higher roll picks the first: 1.75 gives A and 1.25 gives B.
    EXPECT_EQ(gossip::select_greeting(blocks, false, 1.75f), "A");
    EXPECT_EQ(gossip::select_greeting(blocks, false, 1.25f), "B");
    // the female text of the first block is empty: only the second takes part
    EXPECT_EQ(gossip::select_greeting(blocks, true, 1.75f), "b");
    std::vector<gossip::NpcTextBlock> zero{{"", "", 0.0f}, {"C", "", 0.0f}, {"D", "", 0.0f}};
    // Weights that add up to 0 do not rule out a greeting: the block without text is passed over
    // and C is returned.
    EXPECT_EQ(gossip::select_greeting(zero, false, 1.5f), "C");
    EXPECT_EQ(gossip::select_greeting({}, false, 1.5f), std::nullopt);
    std::vector<gossip::NpcTextBlock> nan{{"A", "", std::numeric_limits<float>::quiet_NaN()}};
    // A NaN weight gives no greeting, even though the block has text; the empty list above gives
    // none either.
    EXPECT_EQ(gossip::select_greeting(nan, false, 1.5f), std::nullopt);
}

}  // namespace
}  // namespace quarnel_protocol::messages
