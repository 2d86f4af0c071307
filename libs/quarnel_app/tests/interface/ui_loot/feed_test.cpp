// The loot window's rows as the interface numbers them: the coin row first while the loot opened with
// coins, item rows with their names, links and icons once the templates are known, the rows that
// emptied, the template wait of the open event, and what looting everything at once asks for.
#include "quarnel_app/interface/ui_loot/feed.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/platform/input_state.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/tests/interface/ui_loot/loot_app.hpp"

namespace quarnel_app::ui_loot {
namespace {

using namespace loot_app;
using ui_unit::unit_app::only;
using Events = std::vector<std::string>;

// These names are the filter handed to only(), so the tests can compare a frame's whole event list
// without listing what else fired. An event is written with its arguments after the name, as in
// "LOOT_SLOT_CLEARED 1".
const std::vector<std::string_view> kLootEvents = {"LOOT_OPENED", "LOOT_CLOSED", "LOOT_SLOT_CLEARED",
                                                   "UPDATE_MASTER_LOOT_LIST", "LOOT_BIND_CONFIRM"};
// Runs one frame as well as reading its events, so each call moves the app on. Calling it twice in
// a row is how the tests check that a second frame stays silent.
Events loot_events(LootApp& t) { return only(t.frame(), kLootEvents); }

// Rows count from 1. Without coins the item at index i sits on row i + 1; a window that opened
// with coins puts them on row 1 and moves each item to row i + 2.
TEST(LootRows, RowNumbersCountTheCoinRowFirstWhileTheLootOpenedWithCoins) {
    LootState coins;
    coins.open(kBoar, 1, 300, {item(0, kSword), item(1, kCloth), item(2, kRing)});
    // Takes the cloth out of the middle. Its row 3 then has no item, while the ring keeps row 4,
    // so a row number held by a script still means the same item after others are looted.
    coins.remove_slot(1);
    LootState plain;
    plain.open(kBoar, 1, 0, {item(0, kSword), item(1, kCloth)});
    struct Case {
        const LootState* state;
        uint32_t row;
        bool coin;
        std::optional<uint32_t> entry;
    };
    // Row 0 and 0xFFFFFFFF lie outside both windows and must give neither coins nor an item. They
    // guard the unsigned arithmetic: subtracting the offset from row 0 wraps round to a huge
    // index, which has to be rejected and not read.
    const std::vector<Case> cases = {
        {&coins, 0, false, std::nullopt}, {&coins, 1, true, std::nullopt},  {&coins, 2, false, kSword},
        {&coins, 3, false, std::nullopt}, {&coins, 4, false, kRing},        {&coins, 5, false, std::nullopt},
        {&plain, 0, false, std::nullopt}, {&plain, 1, false, kSword},       {&plain, 2, false, kCloth},
        {&plain, 3, false, std::nullopt}, {&coins, 0xFFFFFFFFu, false, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_coin_row(*c.state, c.row), c.coin) << c.row;
        // A null pointer stands for a row without an item. The next check turns it into an empty
        // optional, so one comparison covers both presence and entry.
        const LootItem* got = row_item(*c.state, c.row);
        EXPECT_EQ(got ? std::optional(got->entry) : std::nullopt, c.entry) << c.row;
    }

    // The coin row stays row 1 once the coins are taken.
    coins.clear_money();
    // The test for the coin row depends on how the window opened and not on the coins left. If it
    // followed the current amount, taking the coins would shift the sword from row 2 to row 1.
    EXPECT_TRUE(is_coin_row(coins, 1));
    EXPECT_EQ(row_item(coins, 2)->entry, kSword);
}

// A silver is 100 copper and a gold 10000, so 12345 reads as 1 gold, 23 silver and 45 copper.
// Parts that are zero are left out: 10050 has no silver part.
TEST(LootRows, CoinTextAndIconFollowTheAmount) {
    struct Case {
        uint32_t copper;
        const char* text;
        const char* icon;
    };
    // The icon follows the highest coin in the amount and then its size, with a smaller and a
    // larger picture for each: 5 and 99 copper differ, as do 3 and 99 silver, and 1 and 200 gold.
    // The amounts between these are not pinned down here.
    const std::vector<Case> cases = {
        {5, "5 Copper", "Interface\\Icons\\INV_Misc_Coin_05"},
        {300, "3 Silver", "Interface\\Icons\\INV_Misc_Coin_03"},
        {12345, "1 Gold 23 Silver 45 Copper", "Interface\\Icons\\INV_Misc_Coin_01"},
        {10050, "1 Gold 50 Copper", "Interface\\Icons\\INV_Misc_Coin_01"},
        {99, "99 Copper", "Interface\\Icons\\INV_Misc_Coin_06"},
        {9999, "99 Silver 99 Copper", "Interface\\Icons\\INV_Misc_Coin_04"},
        {2000000, "200 Gold", "Interface\\Icons\\INV_Misc_Coin_02"},
    };
    for (const Case& c : cases) {
        const LootRowView row = coin_row(c.copper);
        EXPECT_EQ(row.name, std::optional<std::string>(c.text)) << c.copper;
        EXPECT_EQ(row.texture, std::optional<std::string>(c.icon)) << c.copper;
        // The coin row has quality 0 and no link, and its coin flag is what tells it from an item
        // row whose template is still awaited.
        EXPECT_EQ(row.quality, std::optional<uint32_t>(0));
        EXPECT_TRUE(row.coin);
        EXPECT_EQ(row.link, std::nullopt);
    }
}

// Each row is built from two sources: the loot item gives count, id and random property at once,
// while name, link and quality need the item's template.
TEST(LootRows, ItemRowsWaitForTheirTemplateAndTakenSlotsLeaveAnEmptyRow) {
    items::Items items;
    // Just the sword's template is stored, which leaves the cloth as the missing one. The ring's
    // is missing too, but its slot is taken below.
    items.insert_template(kSword, info("Sword", 2));
    Commands c;
    const RowSources sources{&items, &c.net, nullptr, {}};
    LootState s;
    s.open(kBoar, 1, 300, {item(0, kSword, 1, 0, 7), item(1, kCloth, 4), item(2, kRing)});
    s.remove_slot(2);

    const auto rows = loot_rows(s, sources);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], coin_row(300));
    LootRowView sword;
    sword.name = "Sword";
    // The link carries the entry, then the random property as the third number after "item:", here
    // 7. Its colour ff1eff00 goes with quality 2, so a change of quality in the template changes
    // the link as well.
    sword.link = "|cff1eff00|Hitem:" + std::to_string(kSword) + ":0:7:0|h[Sword]|h|r";
    sword.quality = 2;
    sword.quantity = 1;
    sword.item_id = kSword;
    sword.random_property = 7;
    EXPECT_EQ(rows[1], sword);
    // What the loot itself tells is shown without a template, so a script can already read the
    // count of 4 and the item id.
    LootRowView cloth;
    cloth.quantity = 4;
    cloth.item_id = kCloth;
    EXPECT_EQ(rows[2], cloth) << "no name, link or quality before the template arrives";
    EXPECT_EQ(rows[3], std::nullopt);
    EXPECT_EQ(c.sent(), std::vector<std::string>{"ItemQuery { entry: " + std::to_string(kCloth) + ", guid: 0 }"})
        << "the missing template is asked for once; the taken slot's is not";
    (void)loot_rows(s, sources);
    // The check above drained the channel, so this sees just what the second build sent. Rows are
    // rebuilt often, and without this rule each rebuild would ask the server again.
    EXPECT_TRUE(c.sent().empty());
}

// An open event fired too early would have scripts draw rows without names. One that waited for a
// template which can't come would keep the window shut for good. The cases below mark the line
// between the two.
TEST(LootRows, TheOpenEventWaitsOnlyForTemplatesTheServerHasNotAnswered) {
    items::Items items;
    LootState s;
    s.open(kBoar, 1, 300, {item(0, kSword), item(1, kCloth)});
    // There is no command channel in these sources, so building the snapshot asks for nothing; the
    // templates arrive by the inserts below.
    const RowSources sources{&items, nullptr, nullptr, {}};
    EXPECT_FALSE(templates_settled(*build_snapshot(s, sources, {}, false), items));

    items.insert_template(kSword, info("Sword", 2));
    EXPECT_FALSE(templates_settled(*build_snapshot(s, sources, {}, false), items)) << "cloth is still asked";

    // An empty optional is stored as the answer "no such item". It counts as settled, unlike an
    // entry with no answer stored, although the row still has no name to show.
    items.insert_template(kCloth, std::nullopt);
    EXPECT_TRUE(templates_settled(*build_snapshot(s, sources, {}, false), items))
        << "an item the server does not know holds nothing back";

    LootState taken;
    taken.open(kBoar, 1, 0, {item(0, kRing)});
    // The ring's template is unknown, but its slot is gone, so the row is empty and there is
    // nothing left to wait for.
    taken.remove_slot(0);
    EXPECT_TRUE(templates_settled(*build_snapshot(taken, sources, {}, false), items));
}

// Rows are compared by position and reported from 1. Row 1 lost its content, row 2 was empty
// before and after, row 3 is unchanged, and row 4 lies past the end of the shorter new list, which
// counts as emptied.
TEST(LootRows, ClearedRowsAreThoseThatHeldContentAndNoLongerDo) {
    const auto row = [](uint32_t id) {
        LootRowView r;
        r.item_id = id;
        return std::optional(r);
    };
    LootSnapshot before;
    before.rows = {row(1), std::nullopt, row(3), row(4)};
    LootSnapshot now;
    now.rows = {std::nullopt, std::nullopt, row(3)};
    EXPECT_EQ(cleared_rows(before, now), (std::vector<uint32_t>{1, 4}));
    // In the other direction rows 1 and 4 gain content. That is a change, but not a clearing.
    EXPECT_TRUE(cleared_rows(now, before).empty());
}

// With coins on row 1, slots 0 to 5 are rows 2 to 7. An item is taken when its slot type is 0, it
// is still there, and it does not both bind on pickup and have a quality above common.
TEST(AutoLoot, TakesCoinsAndFreeItemsAndConfirmsOnlyTheFirstBindOnPickupItem) {
    items::Items items;
    items.insert_template(kSword, info("Sword", 2, 1));  // binds on pickup, uncommon
    items.insert_template(kCloth, info("Cloth", 1, 1));  // binds on pickup, but common
    items.insert_template(kRing, info("Ring", 4, 1));
    items.insert_template(kGem, info("Gem", 3));
    LootState s;
    // The fourth argument is the slot type. Types 2 (slot 0) and 1 (slot 5) keep those gems out of
    // the plan, although a gem does not bind.
    s.open(kBoar, 1, 50, {item(0, kGem, 1, 2), item(1, kSword), item(2, kCloth), item(3, kRing), item(4, kGem),
                          item(5, kGem, 1, 1)});
    s.remove_slot(4);

    const AutoLootPlan plan = plan_auto_loot(s, items, nullptr);
    EXPECT_TRUE(plan.money);
    std::vector<uint8_t> slots;
    for (const LootItem* i : plan.takes) slots.push_back(i->slot);
    EXPECT_EQ(slots, (std::vector<uint8_t>{2})) << "master-loot, bind-on-pickup, taken and unfree slots stay";
    // The plan names takes by slot but the confirmation by row: the sword in slot 1 is row 1 + 2 =
    // 3. The ring in slot 3 needs a confirmation too, but the plan holds a single one and the
    // first item wins.
    EXPECT_EQ(plan.bind_confirm, std::optional<uint32_t>(3)) << "the sword's row, counting the coin row";

    // The plan looks at the coins still there, unlike the row numbers, so coins already taken are
    // not asked for again.
    s.clear_money();
    EXPECT_FALSE(plan_auto_loot(s, items, nullptr).money);
}

// The result is true when the setting and the shift key differ. A null input state counts as no
// key held, and either shift key will do: the right one is pressed here, the left one in the feed
// test below.
TEST(AutoLoot, ShiftInvertsTheSetting) {
    engine::platform::InputState shift;
    shift.keys.press(engine::platform::KeyCode::ShiftRight);
    engine::platform::InputState idle;
    EXPECT_FALSE(loots_automatically(false, nullptr));
    EXPECT_FALSE(loots_automatically(false, &idle));
    EXPECT_TRUE(loots_automatically(false, &shift));
    EXPECT_TRUE(loots_automatically(true, &idle));
    EXPECT_FALSE(loots_automatically(true, &shift));
}

// One window is followed from opening to closing. Two things are watched apart from each other:
// the events fired in a frame, and the rows pushed into the interpreter's model.
TEST(LootFeed, TheOpenEventWaitsForTemplatesAndEachChangeIsPushedAndAnnouncedOnce) {
    LootApp t;
    // The boar has to exist as a unit for source_is_unit to be true below.
    t.spawn(kBoar, ui_unit::unit_app::unit_pairs(kBoar, false, 0, 10));
    t.learn(kSword, info("Sword", 2));
    // The cloth's template is left unknown on purpose; it alone holds back the open event.
    t.open(kBoar, 1, 300, {item(0, kSword), item(1, kCloth)});

    EXPECT_TRUE(loot_events(t).empty()) << "the cloth's template is still asked for";
    ASSERT_TRUE(t.shown());
    ASSERT_EQ(t.shown()->rows.size(), 3u) << "the rows are pushed while the open event waits";
    EXPECT_EQ(t.shown()->rows[0]->name, std::optional<std::string>("3 Silver"));
    EXPECT_EQ(t.shown()->rows[1]->name, std::optional<std::string>("Sword"));
    EXPECT_EQ(t.shown()->rows[2]->name, std::nullopt);
    EXPECT_TRUE(t.shown()->source_is_unit);
    // The number is kCloth written out. The sword was learned before the window opened, so it is
    // not asked for.
    EXPECT_EQ(t.commands.sent(), std::vector<std::string>{"ItemQuery { entry: 2589, guid: 0 }"});
    // Wipes the interpreter's copy by hand. The feed's own memory is untouched, so rows that are
    // there after the next frame prove a fresh push, and rows that are missing prove that there
    // was none.
    t.vm().set_loot(std::nullopt);
    EXPECT_TRUE(loot_events(t).empty());
    EXPECT_TRUE(t.shown()) << "still waiting: pushed again";
    EXPECT_TRUE(t.commands.sent().empty()) << "asked once";

    // The answer settles the last template, and the next frame both announces the window and
    // pushes the row with its name.
    t.learn(kCloth, info("Linen Cloth", 1));
    EXPECT_EQ(loot_events(t), Events{"LOOT_OPENED"});
    EXPECT_EQ(t.shown()->rows[2]->name, std::optional<std::string>("Linen Cloth"));
    EXPECT_TRUE(t.commands.sent().empty()) << "nothing is taken without auto-loot";
    // The same wipe as before, now after the announcement: the feed compares with what it last
    // pushed, finds no difference and leaves the model empty.
    t.vm().set_loot(std::nullopt);
    EXPECT_TRUE(loot_events(t).empty());
    EXPECT_FALSE(t.shown()) << "an unchanged window is not pushed again";

    // A real change brings the whole snapshot back, not just the row that changed, so the model is
    // complete again after the wipe above.
    t.loot().clear_money();
    EXPECT_EQ(loot_events(t), Events{"LOOT_SLOT_CLEARED 1"});
    ASSERT_TRUE(t.shown());
    EXPECT_EQ(t.shown()->rows[0], std::nullopt);
    EXPECT_EQ(t.shown()->rows[1]->item_id, kSword) << "the items keep rows 2 and 3";

    // The slots go in the order 1, 0 within one frame, yet the events come in row order: slot 0 is
    // row 2 and slot 1 is row 3.
    t.loot().remove_slot(1);
    t.loot().remove_slot(0);
    EXPECT_EQ(loot_events(t), (Events{"LOOT_SLOT_CLEARED 2", "LOOT_SLOT_CLEARED 3"}));

    // Closing empties the model in the same frame as the event, and the frame after it has nothing
    // more to tell.
    t.loot().close();
    EXPECT_EQ(loot_events(t), Events{"LOOT_CLOSED"});
    EXPECT_FALSE(t.shown());
    EXPECT_TRUE(loot_events(t).empty());
}

// Rows reach the model before the window is announced, so closing in that gap must remove them
// without any event: a script that heard no opening should hear no closing.
TEST(LootFeed, AWindowClosedBeforeItsAnnouncementLeavesNoRowsBehind) {
    LootApp t;
    t.open(kBoar, 1, 0, {item(0, kCloth)});
    EXPECT_TRUE(loot_events(t).empty());
    ASSERT_TRUE(t.shown()) << "pushed while the cloth's template is asked for";

    t.loot().close();
    EXPECT_TRUE(loot_events(t).empty()) << "never announced, so no close event either";
    EXPECT_FALSE(t.shown()) << "the interface does not read a closed window's rows";

    // The same object opened again is announced as usual, so the window that was dropped leaves no
    // mark in the feed that would silence the next one.
    t.learn(kCloth, info("Linen Cloth", 1));
    t.open(kBoar, 1, 0, {item(0, kCloth)});
    EXPECT_EQ(loot_events(t), Events{"LOOT_OPENED"});
}

TEST(LootFeed, AutoLootTakesEverythingFreeOnTheOpeningFrameWhenShiftDiffersFromTheSetting) {
    struct Case {
        bool auto_loot;
        bool shift;
        bool takes;
    };
    // The four pairs cover the whole truth table. Looting happens just where the two flags differ.
    for (const Case c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true},
                         Case{true, true, false}}) {
        LootApp t;
        t.w.res_mut<LootConfig>()->auto_loot_default = c.auto_loot;
        t.w.init_resource<engine::platform::InputState>();
        if (c.shift) t.w.res_mut<engine::platform::InputState>()->keys.press(engine::platform::KeyCode::ShiftLeft);
        // Every template is learned before the window opens, so nothing waits and the announcement
        // and the requests fall into the same first frame.
        t.learn(kSword, info("Sword", 3, 1));
        t.learn(kRing, info("Ring", 4, 1));
        t.learn(kCloth, info("Linen Cloth", 1, 1));
        t.learn(kGem, info("Gem", 2));
        // The gem in slot 0 is left alone for its slot type 2, the sword in slot 1 needs a
        // confirmation, the cloth binds but is common and is taken, and the ring would need a
        // confirmation of its own.
        t.open(kChest, 1, 120, {item(0, kGem, 1, 2), item(1, kSword), item(2, kCloth, 5), item(3, kRing)});

        const Events events = loot_events(t);
        const std::string label = fmt::format("auto {} shift {}", c.auto_loot, c.shift);
        if (!c.takes) {
            EXPECT_EQ(events, Events{"LOOT_OPENED"}) << label;
            EXPECT_TRUE(t.commands.sent().empty()) << label;
            EXPECT_EQ(t.loot().pending_bind_confirm, std::nullopt) << label;
            continue;
        }
        EXPECT_EQ(events, (Events{"LOOT_OPENED", "LOOT_BIND_CONFIRM 3"})) << label;
        // The coins are asked for before the items. The item request names slot 2, the number the
        // loot gave it, and not its row 4.
        EXPECT_EQ(t.commands.sent(), (std::vector<std::string>{"LootMoney", "AutostoreLootItem { slot: 2 }"})) << label;
        // item() sets the display id to 100 + slot, so 102 is the cloth's pickup sound. Neither
        // the coins nor the sword awaiting its answer add one.
        EXPECT_EQ(t.sounds_played(), std::vector<uint32_t>{102}) << label;
        EXPECT_EQ(t.loot().pending_bind_confirm, std::optional<uint32_t>(3)) << label;
        EXPECT_FALSE(t.shown()->source_is_unit) << "a chest has no portrait";

        // The loot state still holds the coins and the cloth, as no server answer has come.
        // Planning again on each frame would therefore send the same requests over and over.
        EXPECT_TRUE(loot_events(t).empty()) << label;
        EXPECT_TRUE(t.commands.sent().empty()) << "the requests are not repeated: " << label;
    }
}

// The loot state lives in the world and outlasts the interpreter. The feed has to notice the
// replacement and tell the whole window again, though nothing in the loot has changed.
TEST(LootFeed, ANewInterpreterHearsTheOpenWindowAgain) {
    LootApp t;
    t.learn(kSword, info("Sword", 2));
    t.open(kBoar, 1, 0, {item(0, kSword)});
    EXPECT_EQ(loot_events(t), Events{"LOOT_OPENED"});

    // The new interpreter starts with an empty model; the next frame fills it.
    t.install();
    EXPECT_FALSE(t.shown());
    EXPECT_EQ(loot_events(t), Events{"LOOT_OPENED"});
    ASSERT_TRUE(t.shown());
    EXPECT_EQ(t.shown()->rows.size(), 1u) << "the first item is row 1 without coins";
    EXPECT_EQ(t.shown()->rows[0]->link, std::optional<std::string>("|cff1eff00|Hitem:2000:0:0:0|h[Sword]|h|r"));
}

// The feed compares the names as they are shown, in their order. A swap of candidates and a late
// name are therefore both changes, even though the second leaves the list of ids as it was.
TEST(LootFeed, TheCandidateListIsAnnouncedWhenItsOrderOrANameChanges) {
    constexpr uint64_t kAnna = 0x11, kBert = 0x12;
    LootApp t;
    // Bert's name is left out of the cache, so his place in the list is an empty optional. It
    // keeps its position, which ties each name to its candidate.
    t.w.res_mut<names::NameCache>()->insert_player(kAnna, "Anna", std::nullopt);
    // The list is set before the window opens, and opening keeps it. The first frame then tells it
    // along with the window, without a list event of its own.
    t.loot().set_master_candidates({kAnna, kBert});
    t.open(kBoar, 1, 0, {item(0, kGem, 1, 2)});
    t.learn(kGem, info("Gem", 2));
    EXPECT_EQ(loot_events(t), Events{"LOOT_OPENED"});
    EXPECT_EQ(t.shown()->candidates, (std::vector<std::optional<std::string>>{"Anna", std::nullopt}));

    // The shown list turns from {Anna, none} into {none, Anna}.
    t.loot().set_master_candidates({kBert, kAnna});
    EXPECT_EQ(loot_events(t), Events{"UPDATE_MASTER_LOOT_LIST"});
    t.w.res_mut<names::NameCache>()->insert_player(kBert, "Bert", std::nullopt);
    EXPECT_EQ(loot_events(t), Events{"UPDATE_MASTER_LOOT_LIST"});
    EXPECT_EQ(t.shown()->candidates, (std::vector<std::optional<std::string>>{"Bert", "Anna"}));
    EXPECT_TRUE(loot_events(t).empty());
}

}  // namespace
}  // namespace quarnel_app::ui_loot
