// The battleground queue functions through a full host: the battlemaster's offer and the queue slots
// the readers answer from, the one index rule, the join and list requests the game side takes, and
// the selection's life across new offers and entering the world.
#include "quarnel_ui/script/battlefield_queue/battlefield_queue.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/unit/state.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using battlefield_queue::BattlefieldJoinRequest;
using battlefield_queue::BattlefieldListView;
using battlefield_queue::BattlefieldMapInfo;
using battlefield_queue::BattlefieldQueueSlot;

// The numbers appear in the GetBattlefieldInfo answer in the order of these fields, after the name
// and the description. The fractions are exact in binary, so they print unchanged.
BattlefieldMapInfo valley() {
    return BattlefieldMapInfo{.name = "Frostmere Vale", .description = "Hold the pass.", .min_level = 51,
                              .column_14 = 40, .column_16 = -3, .column_17 = 0.5f, .column_18 = -1.25f,
                              .bracket_min_level = 51, .bracket_max_level = 60};
}

BattlefieldListView three_instances() {
    // The instance ids differ from their places in the list, so an answer that mixed up id and
    // index would show.
    return BattlefieldListView{.instances = {11, 22, 33}, .map = valley(), .can_join_as_group = true};
}

// Slot 1 queued, slot 2 waiting for the player to confirm, slot 3 with a status code the server
// should never send.
std::array<BattlefieldQueueSlot, 3> three_slots() {
    // The ids, levels and times differ between the slots, so a reader that picked the wrong slot
    // would give a visibly different answer. The missing name in slot 2 has to come out as nil
    // without shifting the values after it.
    return {BattlefieldQueueSlot{.map_name = "Frostmere Vale", .map_id = 30, .status = 1, .instance_id = 22,
                                 .min_level = 51, .max_level = 60, .port_expiration_ms = 0,
                                 .estimated_wait = 90000, .time_waited_ms = 12000},
            BattlefieldQueueSlot{.map_name = std::nullopt, .map_id = 489, .status = 2, .instance_id = 7,
                                 .min_level = 10, .max_level = 19, .port_expiration_ms = 80000,
                                 .estimated_wait = 5, .time_waited_ms = 6},
            BattlefieldQueueSlot{.map_name = "Old Quarry", .map_id = 529, .status = 7, .instance_id = 3,
                                 .min_level = 20, .max_level = 29}};
}

struct QueueHost : SheetHost {
    // A host has no player snapshot until this is called, which is a different state from a
    // snapshot with exists set to false. The tests use both.
    void player(bool exists) {
        unit::UnitState unit;
        unit.exists = exists;
        host.set_unit("player", unit);
    }
};

// Two kinds of empty answer are fixed here. The offer's info readers return no values at all,
// while a slot that was never filled still returns five, with the status "none".
TEST(BattlefieldQueueApi, FreshHostAnswersTheEmptyShapes) {
    QueueHost t;
    const AnswerCase cases[] = {
        {"GetNumBattlefields()", "0"},
        {"GetBattlefieldInfo()", ""},
        {"GetBattlefieldInstanceInfo(1)", ""},
        {"GetSelectedBattlefield()", "0"},
        {"GetBattlefieldStatus(1)", "none,nil,0,0,0"},
        {"GetBattlefieldPortExpiration(1)", "0"},
        {"GetBattlefieldInstanceExpiration()", "0"},
        {"CanJoinBattlefieldAsGroup()", "nil"},
        {"CloseBattlefield(1, 'x')", ""},
    };
    for (const AnswerCase& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
}

TEST(BattlefieldQueueApi, ReadersAnswerFromTheOfferAndTheSlots) {
    QueueHost t;
    t.player(true);
    t.host.set_battlefield_list(three_instances());
    // The second argument is the instance expiration. It belongs to no slot, and
    // GetBattlefieldInstanceExpiration answers it without an index.
    t.host.set_battlefield_queue(three_slots(), 120000);
    // Status codes 1 and 2 read as "queued" and "confirm", and the unexpected 7 reads as "error".
    // An index that names no slot gives nil as the status, unlike the "none" of an empty slot.
    // 4294967298 is 2^32 + 2, so its low 32 bits name slot 2.
    const AnswerCase cases[] = {
        {"GetNumBattlefields(9)", "3"},
        {"GetBattlefieldInfo()", "Frostmere Vale,Hold the pass.,51,40,-3,0.5,-1.25,51,60"},
        {"GetBattlefieldInstanceInfo(1)", "11"},
        {"GetBattlefieldInstanceInfo(3)", "33"},
        {"GetBattlefieldInstanceInfo(0)", ""},
        {"GetBattlefieldInstanceInfo(4)", ""},
        {"GetBattlefieldStatus(1)", "queued,Frostmere Vale,22,51,60"},
        {"GetBattlefieldStatus('2')", "confirm,nil,7,10,19"},  // a numeric string is a number
        {"GetBattlefieldStatus(2.9)", "confirm,nil,7,10,19"},  // truncated toward zero
        {"GetBattlefieldStatus(3)", "error,Old Quarry,3,20,29"},
        {"GetBattlefieldStatus(0)", "nil,nil,0,0,0"},
        {"GetBattlefieldStatus(4)", "nil,nil,0,0,0"},
        {"GetBattlefieldStatus(-1)", "nil,nil,0,0,0"},
        {"GetBattlefieldStatus(4294967298)", "confirm,nil,7,10,19"},  // the low 32 bits count
        {"GetBattlefieldStatus(0/0)", "nil,nil,0,0,0"},
        {"GetBattlefieldPortExpiration(2)", "80000"},
        {"GetBattlefieldEstimatedWaitTime(1)", "90000"},
        {"GetBattlefieldTimeWaited(1)", "12000"},
        {"GetBattlefieldTimeWaited(4)", "0"},
        {"GetBattlefieldEstimatedWaitTime(0)", "0"},
        {"GetBattlefieldInstanceExpiration()", "120000"},
        {"CanJoinBattlefieldAsGroup()", "1"},
    };
    for (const AnswerCase& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;

    // Without a faction description the second value is nil and there are still nine.
    BattlefieldListView plain = three_instances();
    // The description is optional on its own, so dropping it must leave a nil in second place and
    // not move the level and the later values forward.
    plain.map->description.reset();
    plain.can_join_as_group = false;
    t.host.set_battlefield_list(plain);
    EXPECT_EQ(t.answer("GetBattlefieldInfo()"), "Frostmere Vale,nil,51,40,-3,0.5,-1.25,51,60");
    EXPECT_EQ(t.answer("CanJoinBattlefieldAsGroup()"), "nil");
}

// GetBattlefieldInfo needs both an existing player and a map. GetBattlefieldInstanceInfo needs the
// player but no map, and GetNumBattlefields needs neither.
TEST(BattlefieldQueueApi, OfferReadersAnswerNothingWithoutAnExistingPlayerOrAMap) {
    QueueHost t;
    t.host.set_battlefield_list(three_instances());
    // No player snapshot at all, then one not marked as existing.
    EXPECT_EQ(t.answer("GetBattlefieldInfo()"), "");
    EXPECT_EQ(t.answer("GetBattlefieldInstanceInfo(1)"), "");
    t.player(false);
    EXPECT_EQ(t.answer("GetBattlefieldInfo()"), "");
    EXPECT_EQ(t.answer("GetBattlefieldInstanceInfo(1)"), "");
    // The offer was stored all along, so the empty answers above come from the player check and
    // not from an empty list.
    EXPECT_EQ(t.answer("GetNumBattlefields()"), "3");
    t.player(true);
    BattlefieldListView no_map = three_instances();
    no_map.map.reset();
    t.host.set_battlefield_list(no_map);
    EXPECT_EQ(t.answer("GetBattlefieldInfo()"), "");
    // The player exists again and only the map is gone, so the instance can still be read.
    EXPECT_EQ(t.answer("GetBattlefieldInstanceInfo(2)"), "22");
}

TEST(BattlefieldQueueApi, MissingOrNonNumericIndexesRaiseTheUsageAndChangeNothing) {
    QueueHost t;
    t.player(true);
    t.host.set_battlefield_list(three_instances());
    t.host.set_battlefield_queue(three_slots(), 0);
    // A valid selection is made first, so that the end of the test can tell whether the failed
    // SetSelectedBattlefield call changed it.
    ASSERT_EQ(t.answer("SetSelectedBattlefield(2)"), "");
    const AnswerCase cases[] = {
        {"GetBattlefieldInstanceInfo()", "error: runtime error: Usage: GetBattlefieldInstanceInfo(index)"},
        {"JoinBattlefield()", "error: runtime error: Usage: JoinBattlefield(index)"},
        {"JoinBattlefield({}, 1)", "error: runtime error: Usage: JoinBattlefield(index)"},
        {"SetSelectedBattlefield('second')", "error: runtime error: Usage: SetSelectedBattlefield(index)"},
        {"GetBattlefieldStatus('x')", "error: runtime error: Usage: GetBattlefieldStatus(index)"},
        {"GetBattlefieldStatus(nil)", "error: runtime error: Usage: GetBattlefieldStatus(index)"},
        {"GetBattlefieldPortExpiration(true)", "error: runtime error: Usage: GetBattlefieldPortExpiration(index)"},
        {"GetBattlefieldEstimatedWaitTime()", "error: runtime error: Usage: GetBattlefieldEstimatedWaitTime(index)"},
        {"GetBattlefieldTimeWaited('')", "error: runtime error: Usage: GetBattlefieldTimeWaited(index)"},
        {"ShowBattlefieldList('one')", "error: runtime error: Usage: ShowBattlefieldList(index)"},
    };
    for (const AnswerCase& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    // The index is checked before anything is stored: JoinBattlefield, ShowBattlefieldList and
    // SetSelectedBattlefield each raised an error above, and none of them may leave a request or a
    // new selection behind.
    EXPECT_TRUE(t.host.take_battlefield_join_requests().empty());
    EXPECT_TRUE(t.host.take_battlefield_list_requests().empty());
    EXPECT_EQ(t.answer("GetSelectedBattlefield()"), "2");
}

// No player is set in this test, because joining reads only the offer. The index is turned into an
// instance id at the call, so the queue holds ids.
TEST(BattlefieldQueueApi, JoinsQueueTheInstanceAtTheIndexInCallOrder) {
    QueueHost t;
    t.host.set_battlefield_list(three_instances());
    ASSERT_EQ(t.answer("JoinBattlefield(9)"), "");  // outside the list: instance 0, still queued
    ASSERT_EQ(t.answer("JoinBattlefield(2, 1)"), "");
    ASSERT_EQ(t.answer("JoinBattlefield('3', nil)"), "");
    ASSERT_EQ(t.answer("JoinBattlefield(1, 'yes')"), "");
    ASSERT_EQ(t.answer("JoinBattlefield(1, 0)"), "");
    // The second field follows the second argument: 1 and 'yes' set it, while nil, 0 and a missing
    // argument do not. Zero counts as false here, although Lua itself treats it as true. Taking
    // the list empties it.
    const std::vector<BattlefieldJoinRequest> want{{0, false}, {22, true}, {33, false}, {11, true}, {11, false}};
    EXPECT_EQ(t.host.take_battlefield_join_requests(), want);
    EXPECT_TRUE(t.host.take_battlefield_join_requests().empty());
}

// A request goes out only when the slot has status 1 and a map id other than 0, and other indexes
// are passed over without an error.
TEST(BattlefieldQueueApi, ListRequestsOnlyForASlotWaitingInItsQueue) {
    QueueHost t;
    std::array<BattlefieldQueueSlot, 3> slots = three_slots();
    // This replaces the slot with status 7, so that only the missing map can be the reason for
    // refusing slot 3.
    slots[2] = BattlefieldQueueSlot{.map_id = 0, .status = 1};  // queued but without a map
    t.host.set_battlefield_queue(slots, 0);
    // Slot 1 is queued, slot 2 waits for its confirmation, slot 3 has no map; 4 is no slot.
    ASSERT_EQ(t.eval("ShowBattlefieldList(2) ShowBattlefieldList(1) ShowBattlefieldList(3) ShowBattlefieldList(4) "
                     "ShowBattlefieldList(0) ShowBattlefieldList(1.5)"),
              "");
    // The entries are map ids, not slot numbers. Both come from slot 1, once for the index 1 and
    // once for 1.5, which is cut to 1. Slot 2 would have added 489.
    EXPECT_EQ(t.host.take_battlefield_list_requests(), (std::vector<uint32_t>{30, 30}));
    EXPECT_TRUE(t.host.take_battlefield_list_requests().empty());
}

TEST(BattlefieldQueueApi, SelectionOutlivesNewOffersUntilTheWorldIsEntered) {
    QueueHost t;
    t.host.set_battlefield_list(three_instances());
    // Index 2 selects instance 22, and the id is what is kept. GetSelectedBattlefield looks for it
    // in the current offer and answers its place counted from one, or 0 when it is not there.
    ASSERT_EQ(t.answer("SetSelectedBattlefield(2)"), "");
    EXPECT_EQ(t.answer("GetSelectedBattlefield()"), "2");

    // The selection is an instance id: a new offer that still holds it shows it at its new place,
    // one without it shows none, and it comes back with an offer that holds it again.
    t.host.set_battlefield_list(BattlefieldListView{.instances = {5, 22}});
    EXPECT_EQ(t.answer("GetSelectedBattlefield()"), "2");
    // The missing id only hides the selection. Storing an offer must not clear it, or the next
    // offer that holds 22 could not show it again.
    t.host.set_battlefield_list(BattlefieldListView{.instances = {5, 6}});
    EXPECT_EQ(t.answer("GetSelectedBattlefield()"), "0");
    t.host.set_battlefield_list(three_instances());
    EXPECT_EQ(t.answer("GetSelectedBattlefield()"), "2");
    // The reset forgets the id itself, so the offer that is still stored and holds 22 now shows no
    // selection.
    t.host.reset_battlefield_selection();
    EXPECT_EQ(t.answer("GetSelectedBattlefield()"), "0");

    // An index outside the list selects instance 0, which matches an instance 0 in the list.
    ASSERT_EQ(t.answer("SetSelectedBattlefield(1)"), "");
    // This replaces the valid selection of instance 11 with instance 0. The answer is 0 for now
    // because no entry of the offer has that id.
    ASSERT_EQ(t.answer("SetSelectedBattlefield(7)"), "");
    EXPECT_EQ(t.answer("GetSelectedBattlefield()"), "0");
    // Two entries have the id 0, at places 2 and 3, and the first one is answered.
    t.host.set_battlefield_list(BattlefieldListView{.instances = {4, 0, 0}});
    EXPECT_EQ(t.answer("GetSelectedBattlefield()"), "2");
}

}  // namespace
}  // namespace quarnel_ui::script::testing
