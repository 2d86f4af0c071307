// Loot, loot-roll, vendor, trade and bank messages: a table of cases through the dispatch and the decoder.
#include <gtest/gtest.h>

#include "quarnel_protocol/messages/loot.hpp"
#include "quarnel_protocol/tests/messages/family_cases.hpp"

namespace quarnel_protocol::messages {
namespace {

using namespace family_cases;

// The extended trade window: seven wire slots with the given (slot number, item entry) pairs.
Bytes trade_extended(std::vector<std::pair<uint8_t, uint32_t>> slots) {
    auto o = out();
    o.u8(1).u32(7).u32(7).u32(500).u32(0);
    for (size_t i = 0; i < 7; ++i) {
        // Positions past the given list become filler with their own index and item 0. A given
        // number between the list's length and 6 is therefore sent twice: {6, 0} at position 2 is
        // followed by the filler for 6.
        auto [number, entry] = i < slots.size() ? slots[i] : std::pair<uint8_t, uint32_t>{uint8_t(i), 0};
        // A slot takes 61 bytes even without an item: one byte, eleven words and two 8-byte
        // values. With 17 bytes ahead of the slots the body is 17 + 7 × 61 = 444.
        o.u8(number).u32(entry).u32(1).u32(2).u32(1).u64(0).u32(0).u64(9).u32(0).u32(0).u32(0).u32(0).u32(50).u32(40);
    }
    return o.bytes;
}

// Builds a vendor list of n items of 28 bytes each, the item entries running from 100 upward so
// that they differ.
Bytes vendor_list(uint8_t n) {
    auto o = out();
    o.u64(3).u8(n);
    // An empty list carries one more byte after the count, which makes 8 + 1 + 1 = 10 bytes.
    if (n == 0) o.u8(0);
    for (uint32_t i = 0; i < n; ++i) o.u32(i).u32(100 + i).u32(0).u32(0xFFFFFFFF).u32(10).u32(0).u32(1);
    return o.bytes;
}

class LootFamily : public testing::TestWithParam<Case> {};
// Each row runs as a test of its own, so one failing row does not hide the ones after it.
TEST_P(LootFamily, Reads) { run_case(GetParam()); }

// Several rows differ in the byte or word that picks the form. In the loot response the byte after
// the guid does so: 0 leads to an error with its reason, 1 to a window. The trade status code
// decides what follows it: 1 a guid, 12 a word, a byte and a word (13 bytes with the code), 22 a
// single byte. The vendor list of 200 items shows that the count byte is unsigned, as a signed one
// would be -56. The hostile loot count promises 255 items with one byte behind it.
INSTANTIATE_TEST_SUITE_P(
    Cases, LootFamily,
    testing::Values(
        ok("loot_refused", 0x160, out().u64(1).u8(0).u8(5).bytes, PK::LootResponseError, EK::LootError,
           [](const ServerPacket& p) { EXPECT_EQ(rec<loot::LootError>(p).reason, 5); }),
        ok("loot_empty_window", 0x160, out().u64(1).u8(1).u32(150).u8(0).bytes, PK::LootResponse, EK::LootResponse,
           [](const ServerPacket& p) {
               EXPECT_EQ(rec<loot::LootResponse>(p).money, 150u);
               // No items is still a normal window with its money, not a refusal.
               EXPECT_TRUE(rec<loot::LootResponse>(p).items.empty());
           }),
        ok("loot_items", 0x160, out().u64(1).u8(1).u32(0).u8(1).u8(0).u32(7).u32(2).u32(3).u32(0).u32(4).u8(0).bytes,
           PK::LootResponse, EK::LootResponse,
           [](const ServerPacket& p) { EXPECT_EQ(rec<loot::LootResponse>(p).items.at(0).random_property, 4u); }),
        bad("loot_hostile_count", 0x160, out().u64(1).u8(1).u32(0).u8(255).u8(0).bytes),
        ok("loot_release", 0x161, out().u64(1).u8(1).bytes, PK::LootReleaseResponse, EK::LootReleaseResponse),
        ok("loot_money", 0x163, out().u32(12).bytes, PK::LootMoneyNotify, EK::LootMoneyNotify),
        ok("all_passed", 0x29E, out().u64(1).u32(2).u32(3).u32(4).u32(5).bytes, PK::LootAllPassed, EK::LootAllPassed),
        ok("roll_won", 0x29F, out().u64(1).u32(2).u32(3).u32(0).u32(4).u64(9).u8(77).u8(1).bytes, PK::LootRollWon,
           EK::LootRollWon,
           [](const ServerPacket& p) {
               EXPECT_EQ(rec<loot::LootRollWon>(p).player, 9u);
               // The roll byte 77 is a throw of the dice, while the "roll" row sends 128 and must
               // not be one.
               EXPECT_TRUE(rec<loot::LootRollWon>(p).is_dice());
           }),
        ok("start_roll", 0x2A1, out().u64(1).u32(2).u32(3).u32(0).u32(4).u32(60000).bytes, PK::LootStartRoll,
           EK::LootStartRoll),
        ok("roll", 0x2A2, out().u64(1).u32(2).u64(9).u32(3).u32(0).u32(4).u8(128).u8(0).bytes, PK::LootRoll, EK::LootRoll,
           [](const ServerPacket& p) { EXPECT_FALSE(rec<loot::LootRoll>(p).is_dice()); }),
        ok("master_list", 0x2A4, out().u8(2).u64(1).u64(2).bytes, PK::LootMasterList, EK::LootMasterList),
        ok("vendor_empty_10_bytes", 0x19F, vendor_list(0), PK::ListInventory, EK::VendorInventory),
        ok("vendor_200_items", 0x19F, vendor_list(200), PK::ListInventory, EK::VendorInventory,
           [](const ServerPacket& p) { EXPECT_EQ(rec<loot::ListInventory>(p).items.size(), 200u); }),
        ok("sell_item", 0x1A1, out().u64(1).u64(2).u8(2).bytes, PK::SellItem, EK::VendorSellFailed),
        ok("buy_item", 0x1A4, out().u64(1).u32(2).u32(3).u32(4).bytes, PK::BuyItem, EK::VendorBuyResult),
        ok("buy_failed", 0x1A5, out().u64(1).u32(2).u8(2).bytes, PK::BuyFailed, EK::VendorBuyFailed),
        ok("show_bank", 0x1B8, out().u64(1).bytes, PK::ShowBank, EK::ShowBank),
        ok("bank_slot_result", 0x1BA, out().u32(3).bytes, PK::BuyBankSlotResult, EK::BuyBankSlotResult),
        ok("trade_begin", 0x120, out().u32(1).u64(0x42).bytes, PK::TradeStatus, EK::TradeStatus,
           [](const ServerPacket& p) { EXPECT_EQ(rec<loot::TradeStatus>(p).partner, 0x42u); }),
        ok("trade_close_13_bytes", 0x120, out().u32(12).u32(1).u8(0).u32(2).bytes, PK::TradeStatus, EK::TradeStatus,
           [](const ServerPacket& p) { EXPECT_EQ(rec<loot::TradeStatus>(p).item_limit_category, 2u); }),
        ok("trade_only_conjured", 0x120, out().u32(22).u8(3).bytes, PK::TradeStatus, EK::TradeStatus),
        ok("trade_unknown_code", 0x120, out().u32(40).bytes, PK::TradeStatus, EK::TradeStatus,
           [](const ServerPacket& p) {
               // A code without a known meaning is accepted, and the record says so, instead of
               // failing the whole message.
               EXPECT_TRUE(rec<loot::TradeStatus>(p).is_unknown());
               // The number itself is kept for whoever reads the record.
               EXPECT_EQ(rec<loot::TradeStatus>(p).code, 40u);
           }),
        ok("trade_extended_444_bytes", 0x121, trade_extended({{0, 10}, {9, 11}, {6, 0}, {2, 12}, {2, 13}}),
           PK::TradeStatusExtended, EK::TradeStatusExtended,
           [](const ServerPacket& p) {
               auto& r = rec<loot::TradeStatusExtended>(p);
               EXPECT_TRUE(r.their_window);
               // The fourth word of the body's head, after the window byte and three other words.
               EXPECT_EQ(r.money, 500u);
               // The wire slot after this one has number 9, outside the seven places; it must
               // neither fail the read nor disturb its neighbours.
               EXPECT_EQ(r.slots[0]->entry, 10u);
               EXPECT_EQ(r.slots[2]->entry, 13u);  // a later wire slot with the same number wins
               EXPECT_FALSE(r.slots[6]);           // item 0
               // The last word of a slot, so it comes out right only if the 61 bytes before and in
               // it were counted well.
               EXPECT_EQ(r.slots[0]->durability, 40u);
               // Checks the builder itself: with no slots given, all seven are filler and the
               // length is the same.
               EXPECT_EQ(trade_extended({}).size(), 444u);
           })),
    case_name);

}  // namespace
}  // namespace quarnel_protocol::messages
