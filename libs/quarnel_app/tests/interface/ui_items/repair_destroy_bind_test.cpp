// The drains that finish what the repair cursor, the destroy dialog and the binding confirmations
// asked for: the commands they send in one timeline with the sounds and events, the locks they
// leave, and the held equips and uses they carry out or drop.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "quarnel_app/tests/interface/ui_items/item_world.hpp"
#include "quarnel_app/interface/ui_bind_confirm/gate.hpp"
#include "quarnel_app/interface/ui_items/drain.hpp"
#include "quarnel_app/game/ui_merchant/merchant.hpp"
#include "quarnel_ui/script/bind_confirm/state.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_items::repair_destroy_bind_test {
namespace {

using namespace item_world;
using ui_bind_confirm::PendingBindOnUse;
using ui_bind_confirm::PendingEquip;
using ui_bind_confirm::PendingEquips;
using quarnel_fixtures::log_lines_with;
using Answer = quarnel_ui::script::bind_confirm::PendingEquipAnswer;

// ---- repairs -------------------------------------------------------------------------------------

TEST(ItemRepairs, EachClickRepairsItsOneItemAtTheOpenVendor) {
    // Both expected commands name the item by its guid and hold no bag or slot, so a repair from a
    // bag and one from a worn slot look alike here except for the guid.
    const std::string sword = fmt::format("RepairItem {{ vendor: {}, item_guid: {} }}", kVendor, kSword);
    const std::string shirt = fmt::format("RepairItem {{ vendor: {}, item_guid: {} }}", kVendor, kShirt);
    struct Case {
        const char* name;
        bool vendor_open;
        bool player_known;
        std::vector<std::pair<int64_t, uint32_t>> bag_clicks;
        std::vector<uint32_t> worn_clicks;
        std::vector<std::string> timeline;
        std::vector<std::string> logged;
    };
    // Both click lists are filled before the drain runs, so the first case also fixes the order:
    // bag clicks go before worn ones, and the sound of each repair comes before its command. The
    // logged texts are matched as parts of a line; the first two stop at "(item " because the rest
    // of the line is not checked.
    const Case cases[] = {
        {"a bag item, then a worn one", true, true, {{1, 3}}, {16},
         {"sound ITEM_REPAIR", shirt, "sound ITEM_REPAIR", sword},
         {"ui_items: repair lua bag 1 slot 3 (item ", "ui_items: repair worn lua slot 16 (item "}},
        {"an empty backpack slot", true, true, {{0, 2}}, {},
         {}, {"ui_items: repair on empty slot (bag 0 slot 2) — ignored"}},
        {"worn slot 20 lies past the equipment", true, true, {}, {20},
         {}, {"ui_items: repair on worn lua slot 20, empty or out of range — ignored"}},
        {"an empty worn slot", true, true, {}, {1},
         {}, {"ui_items: repair on worn lua slot 1, empty or out of range — ignored"}},
        {"no vendor window", false, true, {{0, 2}, {1, 3}}, {16}, {}, {}},
        {"no player yet", true, false, {{1, 3}}, {16}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, because the counts below are exact: the silent cases expect no
        // repair line at all although earlier cases wrote some.
        const quarnel_fixtures::DebugLines debug;
        ItemWorld t;
        t.put(1, 3, kShirt, kShirtEntry, templ(4));
        // Container -100 stands for the worn equipment, and its slots use the script's numbering,
        // which starts at 1.
        t.put(-100, 16, kSword, kSwordEntry, templ(13));
        if (c.vendor_open) t.w.insert_resource(ui_merchant::MerchantOpen{kVendor});
        // The player goes only after the items are placed, so this case differs from the first one
        // in nothing but the missing player.
        if (!c.player_known) t.w.despawn(t.player);
        t.host->repairs = c.bag_clicks;
        t.host->worn_repairs = c.worn_clicks;
        drain::drain_container_repairs(t.w);
        EXPECT_EQ(t.timeline.take(), c.timeline);
        for (const std::string& line : c.logged) EXPECT_EQ(log_lines_with(line), 1u) << line;
        // A case that lists no lines demands silence: without a vendor or a player the clicks
        // vanish without a log line, while a click on an empty slot is reported.
        if (c.logged.empty()) {
            EXPECT_EQ(log_lines_with("ui_items: repair"), 0u) << "dropped silently";
        }
        // Checked in the dropped cases too. Clicks left in the lists would be sent by a later
        // drain, for example once a vendor window opens.
        EXPECT_TRUE(t.host->repairs.empty() && t.host->worn_repairs.empty()) << "the clicks are taken";
    }
}

// ---- destroys ------------------------------------------------------------------------------------

TEST(ItemDestroys, ADestroySendsThePositionAndLocksItOnce) {
    struct Case {
        const char* name;
        quarnel_ui::script::cursor::ItemDestroy destroy;
        std::vector<std::string> timeline;
        std::vector<ops::PendingItemEntry> locks;
    };
    // The destroy gives bag, slot and count in the script's numbering, and the command carries the
    // wire position. Backpack slot 3 becomes bag 255, slot 22 + 3 = 25; bag 1 slot 2 becomes bag
    // 19, slot 1. The count is held to 255, so 300 goes out as 255, but the lock records the 20
    // the stack really has. Slot 17 yields neither a command nor a lock.
    const Case cases[] = {
        {"300 of a stack of 20 sends 255",
         {0, 3, 300},
         {"DestroyItem { bag_index: 255, slot: 25, count: 255 }", "ITEM_LOCK_CHANGED"},
         {{0, 3, kStack, 20}}},
        {"the potion in bag 1",
         {1, 2, 1},
         {"DestroyItem { bag_index: 19, slot: 1, count: 1 }", "ITEM_LOCK_CHANGED"},
         {{1, 2, kPotion, 1}}},
        {"backpack slot 17 has no wire position", {0, 17, 1}, {}, {}},
        {"an empty position is sent but holds nothing to lock",
         {0, 4, 1},
         {"DestroyItem { bag_index: 255, slot: 26, count: 1 }"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemWorld t;
        t.put(0, 3, kStack, kStackEntry, templ(0), {{14, 20}});
        t.put(1, 2, kPotion, kPotionEntry, templ(0));
        t.host->destroys = {c.destroy};
        drain::drain_container_destroys(t.w);
        EXPECT_EQ(t.timeline.take(), c.timeline);
        // The lock list is compared apart from the event, since the empty position must send its
        // command and still leave no entry behind.
        EXPECT_EQ(t.locks(), c.locks);
    }
}

TEST(ItemDestroys, ADestroyThatDidNotGoOutLocksNothing) {
    ItemWorld t;
    t.put(0, 3, kStack, kStackEntry, templ(0), {{14, 20}});
    // Without this resource the command has nowhere to go. The position and item are valid, so the
    // missing send is the one reason for the empty lock list; a lock set regardless would hold an
    // item that no command concerns.
    t.w.remove_resource<qnet::NetCommands>();
    t.host->destroys = {{0, 3, 20}};
    drain::drain_container_destroys(t.w);
    EXPECT_TRUE(t.timeline.take().empty());
    EXPECT_TRUE(t.locks().empty());
}

// ---- binding confirmations -----------------------------------------------------------------------

// The shirt binds when equipped; the player's first two equips of it wait in places 0 and 1.
struct HeldEquips : ItemWorld {
    // The order of the two drains decides the places: the automatic equip is held first and gets
    // 0, the move gets 1, and the tests answer by these numbers. Taking the timeline here also
    // empties it, so a test sees just what its own steps add.
    HeldEquips() {
        put(1, 1, kShirt, kShirtEntry, templ(4, 2));
        host->autoequips = {{1, 1}};
        host->moves = {{1, 1, -100, 5, std::nullopt}};
        drain::drain_container_autoequips(w);
        drain::drain_container_moves(w);
        EXPECT_EQ(timeline.take(), (std::vector<std::string>{"AUTOEQUIP_BIND_CONFIRM 0", "EQUIP_BIND_CONFIRM 1"}));
    }
    // Hands over all answers at once and runs a single drain, so two answers for the same place
    // meet within one pass. The result holds what that drain added to the timeline.
    std::vector<std::string> answer(std::vector<Answer> answers) {
        host->equip_answers = std::move(answers);
        drain::drain_bind_confirm_answers(w);
        return timeline.take();
    }
};

TEST(BindConfirmAnswers, AnAcceptedEquipGoesOutOnceAndADeclinedOneIsDropped) {
    // Both start from bag 1 slot 1, which is bag 19, slot 0 on the wire. The move's target, worn
    // slot 5, becomes slot 4 of bag 255.
    const std::string automatic = "AutoEquipItem { bag_index: 19, slot: 0 }";
    const std::string moved = "SwapItem { dst_bag: 255, dst_slot: 4, src_bag: 19, src_slot: 0 }";
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        std::vector<std::string> timeline;
        std::vector<std::string> logged;
    };
    // An answer empties its place whether it accepts or declines. With {0, true} given twice, the
    // first sends the equip and the second finds place 0 empty, so it is logged and dropped. The
    // automatic equip raises no lock event, unlike the move.
    const Case cases[] = {
        {"the automatic equip accepted", {{0, true}}, {automatic}, {}},
        {"the move accepted locks both positions",
         {{1, true}},
         {moved, "ITEM_LOCK_CHANGED", "ITEM_LOCK_CHANGED"},
         {}},
        {"accepted twice goes out once",
         {{0, true}, {0, true}},
         {automatic},
         {"ui_items: bind answer for index 0 — no such pending equip"}},
        {"declined, nothing is sent", {{0, false}, {1, false}}, {},
         {"ui_items: pending equip 0 cancelled", "ui_items: pending equip 1 cancelled"}},
        {"declined, then accepted", {{1, false}, {1, true}}, {},
         {"ui_items: bind answer for index 1 — no such pending equip"}},
        {"an index past the held ones", {{7, true}}, {},
         {"ui_items: bind answer for index 7 — no such pending equip"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const quarnel_fixtures::DebugLines debug;
        // Built anew for each case, because an answer uses up a held equip and the next case needs
        // both places filled again.
        HeldEquips t;
        EXPECT_EQ(t.answer(c.answers), c.timeline);
        for (const std::string& line : c.logged) EXPECT_EQ(log_lines_with(line), 1u) << line;
    }
}

TEST(BindConfirmAnswers, AnAnsweredPlaceIsFreeForTheNextHeldEquip) {
    HeldEquips t;
    EXPECT_TRUE(t.answer({{0, false}}).empty());
    const auto* held = t.w.res<PendingEquips>();
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->slots[0]) << "the answered place is emptied";
    EXPECT_TRUE(held->slots[1]) << "the other still waits";
    // The same shirt is asked for again while place 1 still holds its move. The new request takes
    // the emptied place 0 and not a third one, so an index is good only until its equip is
    // answered.
    t.host->autoequips = {{1, 1}};
    drain::drain_container_autoequips(t.w);
    EXPECT_EQ(t.timeline.take(), std::vector<std::string>{"AUTOEQUIP_BIND_CONFIRM 0"});
}

TEST(BindOnUseConfirms, TheHeldUseGoesOutOnceWithoutAskingAgain) {
    ItemWorld t;
    t.spells({heal_spell()});
    // The second argument makes the item bind when used, where the shirt of the held equips has 2
    // and binds when equipped.
    auto potion = templ(0, 3);
    give_use_spell(potion, kHeal);
    t.put(0, 2, kPotion, kPotionEntry, potion);

    // Confirmations arrive as a bare count with no item named, so a count with no held use has to
    // be harmless.
    t.host->bind_confirms = 1;
    drain::drain_bind_on_use_confirms(t.w);
    EXPECT_TRUE(t.timeline.take().empty()) << "a confirmation with nothing held sends nothing";

    // The first use sends no command; it stores the request and raises the event that asks the
    // player.
    t.use(0, 2);
    EXPECT_EQ(t.timeline.take(), std::vector<std::string>{"USE_BIND_CONFIRM"});
    // The first confirmation takes the request out and the second finds none. Were the request
    // kept, the potion would be used twice.
    t.host->bind_confirms = 2;
    drain::drain_bind_on_use_confirms(t.w);
    const auto sent = t.timeline.take();
    ASSERT_EQ(sent.size(), 1u) << "two confirmations in one frame use the item once";
    // Backpack slot 2 is wire slot 22 + 2 = 24. Just the start of the command is compared, leaving
    // its other fields open.
    EXPECT_TRUE(sent[0].starts_with("UseItem { bag_index: 255, slot: 24")) << sent[0];
    EXPECT_FALSE(t.w.res<PendingBindOnUse>()->request);

    t.host->bind_confirms = 1;
    drain::drain_bind_on_use_confirms(t.w);
    EXPECT_TRUE(t.timeline.take().empty()) << "the held use went out once";
}

TEST(ItemDrains, TheConfirmationsRepairsAndDestroysNeedAScriptHost) {
    // Starts with two held equips and an open vendor, and the requests below name the shirt's real
    // position and a held place, so nothing but the missing host can stop them.
    HeldEquips t;
    t.w.insert_resource(ui_merchant::MerchantOpen{kVendor});
    // This removes the world's entry for the host; the fixture's own handle still works, which is
    // how the requests can be queued and looked at afterwards.
    t.w.remove_resource<ui_script::InstalledHost>();
    t.host->repairs = {{1, 1}};
    t.host->destroys = {{1, 1, 1}};
    t.host->equip_answers = {{0, true}};
    t.host->bind_confirms = 1;
    drain::drain_container_repairs(t.w);
    drain::drain_container_destroys(t.w);
    drain::drain_bind_confirm_answers(t.w);
    drain::drain_bind_on_use_confirms(t.w);
    EXPECT_TRUE(t.timeline.take().empty());
    EXPECT_EQ(t.host->equip_answers.size(), 1u) << "nothing was taken";
}

}  // namespace
}  // namespace quarnel_app::ui_items::repair_destroy_bind_test
