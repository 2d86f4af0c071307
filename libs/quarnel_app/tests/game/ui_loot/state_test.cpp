// The loot window's state: which responses open it, what errors show, and when it is emptied.
#include "quarnel_app/game/ui_loot/state.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace quarnel_app::ui_loot {
namespace {

using quarnel_protocol::messages::loot::LootItem;
// Carries a LootState through opening, removals and closing and reads its fields after each step,
// while the free functions beside it are run over tables of cases. Removals matter once a loot is
// open, and emptied is set by a removal rather than by open. The candidate list goes away with the
// window; the receipts stay.
constexpr uint64_t kBoar = 0xF130'0000'0101'0001, kChest = 0xF110'0000'0202'0002;

TEST(LootLatchAndRefusals, ResponsesOpenOnTheLatchOrUnaskedForTypesTwoToFour) {
    struct Case {
        std::optional<uint64_t> latch;
        uint64_t looted;
        uint8_t type;
        bool accepted;
    };
    // A held latch decides by itself: its own target opens with type 0 or 1, and another target is
    // refused even with type 3, which would open unasked.
    const std::vector<Case> cases = {
        {kBoar, kBoar, 1, true},  {kBoar, kBoar, 0, true},    {kChest, kBoar, 3, false},
        {std::nullopt, kBoar, 1, false}, {std::nullopt, kBoar, 0, false}, {std::nullopt, kBoar, 2, true},
        {std::nullopt, kBoar, 3, true},  {std::nullopt, kBoar, 4, true},  {std::nullopt, kBoar, 5, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(loot_response_accepted(c.latch, c.looted, c.type), c.accepted)
            << "latch " << c.latch.value_or(0) << " type " << int(c.type);

    struct Err {
        uint8_t code;
        std::string_view key;
        bool releases;
    };
    // Codes 0, 3, 15 and 200 get the same verdict as 7, release included. Of the codes listed,
    // only 10, 12 and 14 don't release.
    const std::vector<Err> errors = {
        {4, "ERR_LOOT_TOO_FAR", true},           {7, "ERR_LOOT_DIDNT_KILL", true},
        {10, "ERR_LOOT_PLAYER_NOT_FOUND", false}, {11, "ERR_PLAY_TIME_EXCEEDED", true},
        {12, "ERR_LOOT_MASTER_INV_FULL", false}, {14, "ERR_LOOT_MASTER_OTHER", false},
        {0, "ERR_LOOT_DIDNT_KILL", true},         {3, "ERR_LOOT_DIDNT_KILL", true},
        {15, "ERR_LOOT_DIDNT_KILL", true},        {200, "ERR_LOOT_DIDNT_KILL", true},
    };
    for (const auto& e : errors) {
        const auto v = loot_error_verdict(e.code);
        EXPECT_EQ(v.key, e.key) << int(e.code);
        EXPECT_EQ(v.releases, e.releases) << int(e.code);
    }
}

LootItem item(uint8_t slot) { return LootItem{.entry = 100u + slot, .count = 1, .slot = slot}; }

TEST(LootRemovals, EmptiedOnceTheCoinsAndEverySlotAreGone) {
    LootState s;
    s.remove_slot(0);
    s.clear_money();
    EXPECT_FALSE(s.emptied) << "a closed window cannot be emptied";

    s.open(kBoar, 1, 5000, {item(0), item(1)});
    EXPECT_TRUE(s.had_money);
    s.remove_slot(1);
    // The repeat must not count as a second item gone, since this loot holds just two; removed
    // lists slot 1 once.
    s.remove_slot(1);
    s.remove_slot(9);  // not in this loot
    EXPECT_EQ(s.removed, (std::vector<uint8_t>{1}));
    s.remove_slot(0);
    EXPECT_FALSE(s.emptied) << "the coins are still there";
    s.clear_money();
    EXPECT_TRUE(s.emptied);
    EXPECT_TRUE(s.had_money) << "the coin row keeps its place";

    s.open(kChest, 1, 0, {});
    EXPECT_FALSE(s.emptied) << "an empty loot opens unemptied";
    // Slot 3 was never in this loot, yet the removal still runs the check for emptiness.
    s.remove_slot(3);
    EXPECT_TRUE(s.emptied) << "the first removal finds it empty";
}

TEST(LootCandidatesAndClose, AnEarlyCandidateListBelongsToTheNextWindowAndReceiptsOutliveIt) {
    LootState s;
    // The list comes before open and has to turn up in candidates afterwards. last_master_list
    // must then be empty, or a later window would inherit it.
    s.set_master_candidates({1, 2});
    s.receives.push_back(PendingReceive{.item_id = 7, .count = 1});
    s.open(kBoar, 3, 0, {item(0)});
    EXPECT_TRUE(s.fishing);
    EXPECT_EQ(s.candidates, (std::vector<uint64_t>{1, 2}));
    EXPECT_TRUE(s.last_master_list.empty());
    // With the window open, a new list replaces the old one instead of adding to it.
    s.set_master_candidates({3});
    EXPECT_EQ(s.candidates, (std::vector<uint64_t>{3}));
    s.close();
    EXPECT_FALSE(s.looted);
    EXPECT_TRUE(s.candidates.empty());
    EXPECT_TRUE(s.last_master_list.empty());
    EXPECT_EQ(s.receives.size(), 1u);

    // With 255 first, the second argument decides: 81 and 90 give -2, 30 and 113 give 0. With 20
    // first, 90 gives 20 + 1 = 21.
    EXPECT_EQ(receive_container(255, 90), -2);
    EXPECT_EQ(receive_container(255, 81), -2);
    EXPECT_EQ(receive_container(255, 113), 0);
    EXPECT_EQ(receive_container(20, 90), 21);
    EXPECT_EQ(receive_container(255, 30), 0);
}

TEST(LootReceiptQueue, AnEndlessRunOfPushesKeepsOnlyTheNewestReceipts) {
    LootState s;
    quarnel_protocol::messages::items::ItemPushResult push;
    push.bag_slot = 255;
    // Ten pushes more than the queue holds, numbered from 0: entries 0 to 9 have to go, which
    // leaves 10 at the front.
    for (uint32_t n = 0; n < LootState::kMaxReceives + 10; ++n) {
        push.entry = n;
        s.push_receive(push);
    }
    // Stops here on a wrong size, because front and back of an empty queue are undefined.
    ASSERT_EQ(s.receives.size(), LootState::kMaxReceives);
    EXPECT_EQ(s.receives.front().item_id, 10u) << "the oldest went first";
    EXPECT_EQ(s.receives.back().item_id, LootState::kMaxReceives + 9);
}

}  // namespace
}  // namespace quarnel_app::ui_loot
