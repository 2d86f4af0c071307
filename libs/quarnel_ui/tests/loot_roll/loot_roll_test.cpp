// The group-loot roll functions through a real interpreter: the readers' defaults, and which choices
// become votes and which wait for the player's confirmation.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/loot/state.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using loot::LootRollEntry;
using Choices = std::vector<std::pair<uint32_t, uint8_t>>;

// Roll 7 binds when picked up, roll 8 does not, roll 9's template has not arrived; a second entry
// with id 7 comes later in the list.
loot::LootRollsState rolls() {
    loot::LootRollsState state;
    state.rolls.push_back(LootRollEntry{.roll_id = 7,
                                        .name = "Blade",
                                        .texture = "Interface\\Icons\\B",
                                        .link = "|cffa335ee|Hitem:703:0:0:0|h[Blade]|h|r",
                                        .quality = 4,
                                        .time_left_ms = 59000,
                                        .item_id = 703,
                                        .bind_on_pickup = true});
    state.rolls.push_back(LootRollEntry{.roll_id = 8, .name = "Cloth", .quality = 1, .time_left_ms = 100, .item_id = 2589});
    // Just the ids are set, so this roll shows the reader defaults for a roll that is open: no
    // texture or name, quality 1, and false for binding.
    state.rolls.push_back(LootRollEntry{.roll_id = 9, .item_id = 4540});
    // The duplicate differs in name, time and item, so a reader that took the last match would
    // show it: the time left would be 5 instead of 59000. It does not bind on pickup either, so
    // RollOnLoot(7, 1) would vote at once if it used this entry.
    state.rolls.push_back(LootRollEntry{.roll_id = 7, .name = "Other", .time_left_ms = 5, .item_id = 1});
    return state;
}

TEST(LootRollApi, ReadersAnswerTheFirstRollWithTheId) {
    struct Case {
        const char* call;
        const char* none;  // no open rolls
        const char* open;
    };
    // Roll 6 is not in the list and answers as if no rolls were open. Roll 9 is, which shows in
    // the last two values: false,4540 instead of nil,nil.
    const Case cases[] = {
        {"GetLootRollItemInfo(7)", "nil,nil,1,1,nil,nil", "Interface\\Icons\\B,Blade,1,4,true,703"},
        {"GetLootRollItemInfo(9)", "nil,nil,1,1,nil,nil", "nil,nil,1,1,false,4540"},
        {"GetLootRollItemInfo(6)", "nil,nil,1,1,nil,nil", "nil,nil,1,1,nil,nil"},
        {"GetLootRollItemLink(7)", "nil", "|cffa335ee|Hitem:703:0:0:0|h[Blade]|h|r"},
        {"GetLootRollItemLink(8)", "nil", "nil"},
        {"GetLootRollTimeLeft(7)", "0", "59000"},
        {"GetLootRollTimeLeft(6)", "0", "0"},
        {"GetLootRollTimeLeft(-1)", "error: runtime error: bad argument #1 (number out of range)",
         "error: runtime error: bad argument #1 (number out of range)"},
    };
    testing::SheetHost h;
    for (const Case& c : cases) EXPECT_EQ(h.answer(c.call), c.none) << c.call;
    h.host.set_loot_rolls(rolls());
    for (const Case& c : cases) EXPECT_EQ(h.answer(c.call), c.open) << c.call;
}

TEST(LootRollApi, NeedAndGreedOnBindOnPickupItemsWaitForConfirmation) {
    testing::SheetHost h;
    // If these were kept, an extra {7, 1} would lead the votes taken below. Unlike LootSlot, the
    // roll functions check that the roll is open at the time of the call.
    ASSERT_TRUE(h.host.run("RollOnLoot(7, 1) ConfirmLootRoll(7, 1)"));  // no open rolls: dropped
    h.host.set_loot_rolls(rolls());
    // For roll 7, choice 0 votes at once, while 1 and 2 go to the confirms. ConfirmLootRoll(7, 1)
    // then adds the vote itself. Roll 8 does not bind, so its 2 and 0 are votes straight away.
    // Choice 3 and the unknown roll 6 are dropped without an error, through either function.
    ASSERT_TRUE(h.host.run("RollOnLoot(7, 0) RollOnLoot(7, 1) RollOnLoot(7, 2) ConfirmLootRoll(7, 1) "
                           "RollOnLoot(8, 2) RollOnLoot(8, 0) RollOnLoot(7, 3) ConfirmLootRoll(7, 3) "
                           "RollOnLoot(6, 1) ConfirmLootRoll(6, 2)"));
    // The rolls end before the take: the queued choices stay.
    h.host.set_loot_rolls({});
    // Direct and confirmed votes share one queue in call order, so the confirmed {7, 1} sits
    // between {7, 0} and {8, 2}.
    EXPECT_EQ(h.host.take_loot_roll_votes(), (Choices{{7, 0}, {7, 1}, {8, 2}, {8, 0}}));
    EXPECT_EQ(h.host.take_loot_roll_confirms(), (Choices{{7, 1}, {7, 2}}));
    EXPECT_TRUE(h.host.take_loot_roll_votes().empty());
    EXPECT_TRUE(h.host.take_loot_roll_confirms().empty());
    // 256 does not fit the uint8_t choice and raises, while 3 fits and is silently dropped. No
    // roll is open by now, so the argument error does not depend on one.
    EXPECT_EQ(h.answer("RollOnLoot(7, 256)"), "error: runtime error: bad argument #2 (number out of range)");
    EXPECT_EQ(h.answer("ConfirmLootRoll(7)"), "error: runtime error: bad argument #2 (number expected, got nil)");
}

TEST(LootRollApi, AFractionalIdOrChoiceRaisesAndQueuesNothing) {
    testing::SheetHost h;
    h.host.set_loot_rolls(rolls());
    // Each call names an open roll, and cutting off the fraction would give a usable choice: 2.9
    // would become a vote of 2 on roll 8. The empty queues below therefore show that nothing was
    // rounded. LootButton:SetSlot differs, as it takes 2.9 as 2.
    const std::pair<const char*, const char*> cases[] = {
        {"RollOnLoot(7, 1.5)", "#2"},
        {"RollOnLoot(8, 2.9)", "#2"},
        {"RollOnLoot(7.5, 0)", "#1"},
        {"ConfirmLootRoll(7, 0.5)", "#2"},
    };
    // The position tells which argument was refused, the roll id (#1) or the choice (#2).
    for (const auto& [call, position] : cases)
        EXPECT_EQ(h.answer(call),
                  std::string("error: runtime error: bad argument ") + position + " (number has no integer representation)")
            << call;
    EXPECT_TRUE(h.host.take_loot_roll_votes().empty());
    EXPECT_TRUE(h.host.take_loot_roll_confirms().empty());
    // What counts is the value, not how it is written: 2.0 has no fraction, and '8' and '0'
    // convert to whole numbers.
    ASSERT_TRUE(h.host.run("RollOnLoot(8, 2.0) RollOnLoot('8', '0')"));  // whole numbers, also as strings
    EXPECT_EQ(h.host.take_loot_roll_votes(), (Choices{{8, 2}, {8, 0}}));
}

}  // namespace
}  // namespace quarnel_ui::script
