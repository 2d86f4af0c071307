// The loot window's requests: clicked rows in the interface's numbering, bind-on-pickup
// confirmations, master-loot hand-outs, the close request, the release when the player walks off or
// the loot is spent, the dead unit's deselection after a close, and the kneel.
#include "quarnel_app/interface/ui_loot/requests.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/tests/interface/ui_loot/loot_app.hpp"

namespace quarnel_app::ui_loot {
namespace {

using namespace loot_app;
using ui_unit::unit_app::only;
using Events = std::vector<std::string>;
using Sent = std::vector<std::string>;

// Runs one frame and keeps just the two events that ask the player something, so the window's
// other events need not be listed in each case.
Events drained(LootApp& t) { return only(t.frame(), {"OPEN_MASTER_LOOT_LIST", "LOOT_BIND_CONFIRM"}); }

// A loot of 3 silver: a common sword, a master-loot gem and a ring that binds on pickup.
LootApp& with_boar_loot(LootApp& t) {
    // The last argument of 1 makes the sword and the ring bind on pickup. They differ in quality,
    // 1 against 4, and that alone decides whether a click on them asks first.
    t.learn(kSword, info("Sword", 1, 1));
    t.learn(kGem, info("Gem", 2));
    t.learn(kRing, info("Ring", 4, 1));
    // The coins take row 1, so the items in slots 0, 1 and 2 are rows 2, 3 and 4. The gem's last
    // argument marks its slot as master loot.
    t.open(kBoar, 1, 300, {item(0, kSword), item(1, kGem, 1, 2), item(2, kRing)});
    // The frame lets the window open, and reading the commands throws away what that sent, so a
    // test sees only the commands of its own clicks.
    t.frame();
    t.commands.sent();
    return t;
}

TEST(LootRequests, ClickedRowsCountTheCoinRowFirst) {
    struct Case {
        uint32_t row;
        Sent sent;
        Events events;
    };
    // A row is turned into a slot by taking off the coin row and the count from 1: row 2 is slot
    // 0. Rows 3 and 4 send nothing yet, as they first need a candidate or a confirmation. Rows 0
    // and 5 lie just outside the window and have no effect at all.
    const std::vector<Case> cases = {
        {1, {"LootMoney"}, {}},
        {2, {"AutostoreLootItem { slot: 0 }"}, {}},  // binds on pickup but common: no question
        {3, {}, {"OPEN_MASTER_LOOT_LIST"}},
        {4, {}, {"LOOT_BIND_CONFIRM 4"}},
        {0, {}, {}},
        {5, {}, {}},
    };
    for (const Case& c : cases) {
        LootApp t;
        with_boar_loot(t);
        t.pick(c.row);
        EXPECT_EQ(drained(t), c.events) << "row " << c.row;
        EXPECT_EQ(t.commands.sent(), c.sent) << "row " << c.row;
        EXPECT_EQ(t.loot().pending_bind_confirm, c.row == 4 ? std::optional<uint32_t>(4) : std::nullopt);
        // The pickup sound belongs to an item that is really taken: the coins, the two questions
        // and the rows out of range stay silent.
        EXPECT_EQ(t.sounds_played(), c.row == 2 ? std::vector<uint32_t>{100} : std::vector<uint32_t>{});
    }

    LootApp t;
    with_boar_loot(t);
    // Taking the coins does not renumber an open window. If the rows moved up, this click would
    // take the sword.
    t.loot().clear_money();
    t.pick(1);
    t.frame();
    EXPECT_TRUE(t.commands.sent().empty()) << "the coins are gone: row 1 is out of range";

    LootApp plain;
    plain.learn(kGem, info("Gem", 2));
    // The single item sits in slot 4, so the command has to carry the item's own slot and not its
    // position in the list.
    plain.open(kBoar, 1, 0, {item(4, kGem)});
    plain.pick(1);
    plain.frame();
    EXPECT_EQ(plain.commands.sent(), Sent{"AutostoreLootItem { slot: 4 }"}) << "without coins row 1 is the first item";
}

TEST(LootRequests, AConfirmationTakesOnlyThePendingRowWhileItIsThere) {
    LootApp t;
    with_boar_loot(t);
    t.pick(4);
    t.frame();
    ASSERT_EQ(t.loot().pending_bind_confirm, std::optional<uint32_t>(4));

    // Row 3 does hold an item, the gem; it is refused because the pending row is 4.
    t.run("LootSlot(3)");
    t.frame();
    EXPECT_TRUE(t.commands.sent().empty()) << "another row is not the pending one";

    // Slots count from 0 without the coins, so slot 2 is the ring of row 4.
    t.loot().remove_slot(2);
    t.run("LootSlot(4)");
    t.frame();
    EXPECT_TRUE(t.commands.sent().empty()) << "the row is gone";
    EXPECT_EQ(t.loot().pending_bind_confirm, std::optional<uint32_t>(4)) << "the confirmation stays pending";

    // A new window is needed because the ring is gone from the first one; here the confirmed row
    // is still present, is taken, and clears the pending confirmation.
    LootApp fresh;
    with_boar_loot(fresh);
    fresh.pick(4);
    fresh.frame();
    fresh.run("LootSlot(4)");
    fresh.frame();
    EXPECT_EQ(fresh.commands.sent(), Sent{"AutostoreLootItem { slot: 2 }"});
    EXPECT_EQ(fresh.sounds_played(), std::vector<uint32_t>{102});
    EXPECT_EQ(fresh.loot().pending_bind_confirm, std::nullopt);
}

TEST(LootRequests, HandOutsGoToTheNumberedPlaceOfAMasterLootRow) {
    constexpr uint64_t kAnna = 0x11, kBert = 0x12;
    LootApp t;
    // The candidates are set before the window opens, so opening must leave the list as it is.
    t.loot().set_master_candidates({kAnna, kBert});
    with_boar_loot(t);
    // Five hand-outs reach the same frame and only the first is valid: row 3 is the gem in slot 1,
    // and place 2, counted from 1, is kBert. One bad request must not take the good one with it.
    t.run("GiveMasterLoot(3, 2) GiveMasterLoot(2, 1) GiveMasterLoot(3, 3) GiveMasterLoot(3, 0) GiveMasterLoot(6, 1)");
    t.frame();
    EXPECT_EQ(t.commands.sent(), Sent{fmt::format("LootMasterGive {{ guid: {}, slot: 1, target: {} }}", kBoar, kBert)})
        << "a row that is not master loot, a place past the list, place 0 and a row without an item are dropped";

    t.loot().close();
    t.run("GiveMasterLoot(3, 1)");
    t.frame();
    EXPECT_TRUE(t.commands.sent().empty()) << "no window: dropped";
    // The new window again has master loot in row 3 and a candidate in place 1, so the earlier
    // GiveMasterLoot(3, 1) would fit it exactly had it been kept.
    t.loot().open(kBoar, 1, 300, {item(0, kSword), item(1, kGem, 1, 2)});
    t.loot().set_master_candidates({kAnna});
    t.frame();
    EXPECT_TRUE(t.commands.sent().empty()) << "the dropped hand-out does not wait for the next window";
}

TEST(LootRequests, ClosingReleasesTheLootAndDeselectsOnlyADeadUnit) {
    struct Case {
        const char* what;
        uint64_t looted;
        std::optional<uint32_t> health;  // the looted unit in view with this health; none: a chest
        bool deselects;
    };
    const std::vector<Case> cases = {
        {"dead boar", kBoar, 0, true},
        {"living boar", kBoar, 40, false},
        {"chest", kChest, std::nullopt, false},
    };
    for (const Case& c : cases) {
        LootApp t;
        // The chest is not spawned at all, so a looted GUID with no unit behind it must still be
        // released, just without a deselection.
        if (c.health) t.spawn_creature(c.looted, *c.health);
        t.learn(kSword, info("Sword", 1));
        t.open(c.looted, 1, 0, {item(0, kSword)});
        t.frame();
        t.run("CloseLoot()");
        t.frame();
        EXPECT_EQ(t.commands.sent(), Sent{fmt::format("LootRelease {{ guid: {} }}", c.looted)}) << c.what;
        EXPECT_FALSE(t.loot().looted) << c.what;
        // The latch has to be cleared along with the window, because the kneel is worked out from
        // it.
        EXPECT_EQ(t.w.res<LootLatch>()->guid, std::nullopt) << c.what;
        EXPECT_EQ(t.deselected(), c.deselects ? std::vector<uint64_t>{c.looted} : std::vector<uint64_t>{}) << c.what;
        t.run("CloseLoot()");
        t.frame();
        EXPECT_TRUE(t.commands.sent().empty()) << "no window left to close: " << c.what;
    }
}

TEST(LootRequests, MovingOffReleasesUnlessTheLootIsAnItemsOrAFullTypeFourLoot) {
    struct Case {
        const char* what;
        uint64_t looted;
        uint8_t type;
        bool empty;
        bool releases;
    };
    const std::vector<Case> cases = {
        {"corpse", kBoar, 1, false, true},          {"type 4 with an item left", kChest, 4, false, false},
        {"spent type 4", kChest, 4, true, true},    {"an item's loot", kPouch, 1, false, false},
    };
    for (const Case& c : cases) {
        LootApp t;
        t.learn(kSword, info("Sword", 1));
        // Two items are needed so that taking slot 0 leaves the loot started but not spent; taking
        // slot 1 as well makes it empty.
        t.open(c.looted, c.type, 0, {item(0, kSword), item(1, kSword)});
        t.loot().remove_slot(0);
        if (c.empty) {
            t.loot().remove_slot(1);
            t.loot().emptied = false;  // the auto-release is not what this case watches
        }
        // The flag is raised by hand in place of a real movement. The frame must lower it in each
        // case, even when the window stays open, or the same step would count again in the next
        // frame.
        t.w.res_mut<LootMoveStart>()->raised = true;
        t.frame();
        EXPECT_FALSE(t.w.res<LootMoveStart>()->raised) << "taken every frame: " << c.what;
        EXPECT_EQ(t.commands.sent(), c.releases ? Sent{fmt::format("LootRelease {{ guid: {} }}", c.looted)} : Sent{})
            << c.what;
        EXPECT_EQ(t.loot().looted.has_value(), !c.releases) << c.what;
    }

    // A move that starts while no window is open has no later effect.
    LootApp t;
    // The frame without a window uses up the flag; if it stayed raised, the boar's loot opened
    // next would be released at once.
    t.w.res_mut<LootMoveStart>()->raised = true;
    t.frame();
    t.learn(kSword, info("Sword", 1));
    t.open(kBoar, 1, 0, {item(0, kSword)});
    t.frame();
    EXPECT_TRUE(t.loot().looted.has_value());
}

TEST(LootRequests, ASpentLootIsReleased) {
    LootApp t;
    t.spawn_creature(kBoar, 0);
    t.learn(kSword, info("Sword", 1));
    t.open(kBoar, 1, 5, {item(0, kSword)});
    t.frame();
    // The item goes first and the coins second: `emptied` is set only when both are gone, and the
    // release follows in the next frame.
    t.loot().remove_slot(0);
    t.frame();
    EXPECT_TRUE(t.commands.sent().empty()) << "the coins are still there";
    t.loot().clear_money();
    ASSERT_TRUE(t.loot().emptied);
    t.frame();
    EXPECT_EQ(t.commands.sent(), Sent{fmt::format("LootRelease {{ guid: {} }}", kBoar)});
    EXPECT_FALSE(t.loot().looted);
    EXPECT_FALSE(t.loot().emptied);
    // The boar was spawned with health 0, so the automatic release ends in the same deselection as
    // a close by the player.
    EXPECT_EQ(t.deselected(), std::vector<uint64_t>{kBoar});
}

TEST(LootKneel, KneelsOverADeadUnitOrAnyGameObjectButABobber) {
    constexpr uint64_t kBobber = 0xF110'0000'0303'0003;
    struct Case {
        const char* what;
        std::optional<uint64_t> latch;
        bool kneels;
    };
    const std::vector<Case> cases = {
        {"dead boar", kBoar, true},      {"living wolf", 0xF130'0000'0404'0004, false},
        {"chest", kChest, true},         {"bobber", kBobber, false},
        {"not in view", 0xF130'0000'0505'0005, false}, {"no latch", std::nullopt, false},
    };
    // All cases share one world and change only the latch. The order matters: a living wolf
    // follows the dead boar and the bobber follows the chest, so a kneel left over from the case
    // before would show.
    LootApp t;
    t.spawn_creature(kBoar, 0);
    t.spawn_creature(0xF130'0000'0404'0004, 50);
    t.spawn_object(kChest, qnet::EntityKind::GameObject, {{2, 0x21}, {21, 3}});
    // The bobber and the chest differ in field 21 alone, 17 against 3, so this value has to make
    // the difference.
    t.spawn_object(kBobber, qnet::EntityKind::GameObject, {{2, 0x21}, {21, 17}});
    for (const Case& c : cases) {
        t.w.res_mut<LootLatch>()->guid = c.latch;
        t.frame();
        EXPECT_EQ(t.w.res<LootKneel>()->kneel, c.kneels) << c.what;
    }
}

}  // namespace
}  // namespace quarnel_app::ui_loot
