// The item drains over a small world of carried items and a recording script host: the commands the
// moves, equips, bag placements and right-clicks send, in one timeline with the interface events
// they fire; the locks they leave; and the requests held back for a binding confirmation.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/interface/script_calls/apply.hpp"
#include "quarnel_app/tests/interface/ui_items/item_world.hpp"
#include "quarnel_app/interface/ui_bank/state.hpp"
#include "quarnel_app/interface/ui_bind_confirm/gate.hpp"
#include "quarnel_app/interface/ui_items/drain.hpp"
#include "quarnel_app/game/ui_item_text/state.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/game/ui_merchant/merchant.hpp"
#include "quarnel_ui/script/bind_confirm/state.hpp"
#include "quarnel_ui/script/container/state.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_items::drain_test {
namespace {

using namespace item_world;
using ui_bind_confirm::PendingBindOnUse;
using ui_bind_confirm::PendingEquip;
using ui_bind_confirm::PendingEquips;

// ---- moves ---------------------------------------------------------------------------------------

TEST(ItemDrains, MovesSplitsAndSwapsSendOneCommandAndLockBothPositions) {
    // The timeline holds commands and interface events in one order, so a case also fixes that the
    // command goes out before the lock events. An empty timeline with empty locks means the
    // request was dropped whole. A lock is container, slot, item guid and count.
    struct Case {
        const char* name;
        ContainerMove move;
        std::vector<std::string> timeline;
        std::vector<ops::PendingItemEntry> locks;
    };
    // Script slots count from 1 and are turned into wire positions: backpack slot 3 is 22 + 3 = 25
    // in bag 255, slot 2 of bag 1 is slot 1 of bag 19, and slot 4 of the bank (container -1) is 38
    // + 4 = 42. Two positions in bag 255 can use the short SwapInvItem, while a bag on either side
    // needs SwapItem. A split count is capped at 255. An empty destination is locked too, with
    // guid 0 and count 0.
    const Case cases[] = {
        {"backpack 3 to backpack 5",
         {0, 3, 0, 5, std::nullopt},
         {"SwapInvItem { src_slot: 25, dst_slot: 27 }", "ITEM_LOCK_CHANGED", "ITEM_LOCK_CHANGED"},
         {{0, 3, kStack, 20}, {0, 5, 0, 0}}},
        {"bag 1 slot 2 to the bank's fourth slot",
         {1, 2, -1, 4, std::nullopt},
         {"SwapItem { dst_bag: 255, dst_slot: 42, src_bag: 19, src_slot: 1 }", "ITEM_LOCK_CHANGED",
          "ITEM_LOCK_CHANGED"},
         {{1, 2, kPotion, 1}, {-1, 4, 0, 0}}},
        {"a split of 300 sends 255",
         {0, 3, 1, 5, 300},
         {"SplitItem { src_bag: 255, src_slot: 25, dst_bag: 19, dst_slot: 4, count: 255 }", "ITEM_LOCK_CHANGED",
          "ITEM_LOCK_CHANGED"},
         {{0, 3, kStack, 20}, {1, 5, 0, 0}}},
        {"a backpack slot 17 has no wire position", {0, 17, 0, 1, std::nullopt}, {}, {}},
        {"nor has the keyring's 17th", {0, 1, -2, 17, std::nullopt}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemWorld t;
        // Field 14 is the stack size, and the lock repeats it: 20, even when the request was a
        // split.
        t.put(0, 3, kStack, kStackEntry, templ(0), {{14, 20}});
        t.put(1, 2, kPotion, kPotionEntry, templ(0));
        t.host->moves = {c.move};
        drain::drain_container_moves(t.w);
        EXPECT_EQ(t.timeline.take(), c.timeline);
        EXPECT_EQ(t.locks(), c.locks);
    }
}

// Only the item that would land in the equip area binds, and only when it is unbound, binds on
// equip and the player can use it; a confirmed move goes out as it is.
TEST(ItemDrains, AMoveThatWouldBindAnItemWaitsForTheConfirmation) {
    // The bonding value for binding on equip; the case with 1 shows that an item bound at pickup
    // is not held.
    constexpr uint32_t kBoe = 2;
    // The shirt is the item that may bind, and the sword has no bonding, so held depends on where
    // the shirt ends up and on its state.
    struct Case {
        const char* name;
        uint32_t shirt_bonding;
        uint32_t shirt_flags;  // item flags: 0x1 soulbound
        bool usable;
        ContainerMove move;
        bool held;
    };
    // Container -100 is the worn equipment. In the swap case the sword is the source and the shirt
    // the destination, yet the shirt is the one that lands on the body, so both ends of a move
    // have to be looked at. Slot 64 of the same container, a bank bag slot, counts as equipping as
    // well.
    const Case cases[] = {
        {"onto the chest slot", kBoe, 0, true, {0, 1, -100, 5, std::nullopt}, true},
        {"between two backpack slots", kBoe, 0, true, {0, 1, 0, 4, std::nullopt}, false},
        {"the worn sword swapped with the shirt in the backpack", kBoe, 0, true, {-100, 16, 0, 1, std::nullopt}, true},
        {"onto a bank bag slot", kBoe, 0, true, {0, 1, -100, 64, std::nullopt}, true},
        {"already soulbound", kBoe, 0x1, true, {0, 1, -100, 5, std::nullopt}, false},
        {"binds when picked up", 1, 0, true, {0, 1, -100, 5, std::nullopt}, false},
        {"not usable by the player", kBoe, 0, false, {0, 1, -100, 5, std::nullopt}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemWorld t;
        t.put(0, 1, kShirt, kShirtEntry, templ(4, c.shirt_bonding), {{21, c.shirt_flags}});
        t.put(-100, 16, kSword, kSwordEntry, templ(13));
        if (!c.usable) t.host->unusable.insert(kShirtEntry);
        t.host->moves = {c.move};
        drain::drain_container_moves(t.w);
        const auto timeline = t.timeline.take();
        // The resource may not exist when nothing has been held, so the pointer is tested before
        // use in both branches.
        const auto* held = t.w.res<PendingEquips>();
        if (c.held) {
            // The number is the place in PendingEquips::slots, counted from 0, under which the
            // request is kept.
            EXPECT_EQ(timeline, std::vector<std::string>{"EQUIP_BIND_CONFIRM 0"});
            ASSERT_TRUE(held);
            ASSERT_EQ(held->slots.size(), 1u);
            // The held swap keeps the script's positions rather than wire ones, so the confirmed
            // move goes through the same conversion as an unheld one.
            EXPECT_EQ(held->slots[0], PendingEquip(ui_bind_confirm::Swap{c.move.src_bag, c.move.src_slot, c.move.dst_bag,
                                                                c.move.dst_slot}));
            EXPECT_TRUE(t.locks().empty()) << "nothing is locked while the move waits";

            // The confirmation sends the same move.
            drain::ItemSends sends = drain::ItemSends::of(t.w, *t.host, SelfView::of(t.w));
            // The last argument marks the move as confirmed and skips the binding check. With
            // false, the same move would be held a second time.
            drain::send_container_move(sends, c.move, true);
            const auto confirmed = t.timeline.take();
            // The command and two lock events: the locks come with the sending, not with the
            // asking.
            ASSERT_EQ(confirmed.size(), 3u);
            // The prefix matches both SwapInvItem and SwapItem, so one check serves all the held
            // positions.
            EXPECT_TRUE(confirmed[0].starts_with("Swap")) << confirmed[0];
        } else {
            ASSERT_EQ(timeline.size(), 3u);
            EXPECT_TRUE(timeline[0].starts_with("Swap")) << timeline[0];
            EXPECT_TRUE(!held || held->slots.empty());
        }
    }
}

TEST(ItemDrains, GiftWrapsGoOutBeforeTheMovesAndOutOfRangeOnesAreDropped) {
    ItemWorld t;
    // No item is put into this world. The swap still goes out, since the command is built from the
    // positions alone.
    t.host->moves = {{0, 1, 0, 2, std::nullopt}};
    // (paper's container, item's container, paper's slot, item's slot)
    t.host->wraps = {{0, 0, 17, 3}, {0, 1, 3, 1}};
    // One drain handles both queues, wraps first. The first wrap has its paper in backpack slot
    // 17, which has no wire position, so it is dropped without stopping the next. In the second,
    // paper slot 3 becomes slot 25 of bag 255, and the item in bag 1 slot 1 becomes slot 0 of bag
    // 19.
    drain::drain_container_moves(t.w);
    EXPECT_EQ(t.timeline.take(),
              (std::vector<std::string>{"WrapItem { gift_bag: 255, gift_slot: 25, item_bag: 19, item_slot: 0 }",
                                        "SwapInvItem { src_slot: 23, dst_slot: 24 }", "ITEM_LOCK_CHANGED",
                                        "ITEM_LOCK_CHANGED"}));
}

// ---- automatic equips and bag placements ---------------------------------------------------------

TEST(ItemDrains, AutoEquipsSetAmmunitionAndHoldBindOnEquipItems) {
    struct Case {
        const char* name;
        std::pair<int64_t, uint32_t> at;
        std::vector<std::string> timeline;
    };
    // Ammunition is named by its entry and not by its position. The other requests use the wire
    // position: backpack slot 1 is 22 + 1 = 23, and slot 9 is 31. For an empty slot there is no
    // item to check for binding, so the request goes out as it is.
    const Case cases[] = {
        {"arrows become the ammunition", {0, 2}, {"SetAmmo { entry: 2512 }"}},
        {"a sword is equipped", {0, 1}, {"AutoEquipItem { bag_index: 255, slot: 23 }"}},
        {"an unbound bind-on-equip shirt waits", {1, 1}, {"AUTOEQUIP_BIND_CONFIRM 0"}},
        {"an empty slot is still asked for", {0, 9}, {"AutoEquipItem { bag_index: 255, slot: 31 }"}},
        {"a bag slot past 36 is dropped", {1, 37}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemWorld t;
        t.put(0, 1, kSword, kSwordEntry, templ(13));
        t.put(0, 2, kArrows, kArrowEntry, templ(24), {{14, 200}});
        t.put(1, 1, kShirt, kShirtEntry, templ(4, 2));
        t.host->autoequips = {c.at};
        drain::drain_container_autoequips(t.w);
        EXPECT_EQ(t.timeline.take(), c.timeline);
        EXPECT_TRUE(t.locks().empty()) << "an automatic equip records no lock";
    }
    // A second held equip takes the next free place.
    ItemWorld t;
    t.put(1, 1, kShirt, kShirtEntry, templ(4, 2));
    // The same item asked for twice is held twice: requests are not merged, and each confirmation
    // event carries its own number.
    t.host->autoequips = {{1, 1}, {1, 1}};
    drain::drain_container_autoequips(t.w);
    EXPECT_EQ(t.timeline.take(), (std::vector<std::string>{"AUTOEQUIP_BIND_CONFIRM 0", "AUTOEQUIP_BIND_CONFIRM 1"}));
    // Unlike a held swap, a held automatic equip stores the wire position, bag 19 slot 0, together
    // with the item's guid.
    EXPECT_EQ(t.w.res<PendingEquips>()->slots[1], PendingEquip(ui_bind_confirm::AutoEquip{19, 0, kShirt}));
}

TEST(ItemDrains, BagPlacementsNameTheWholeBag) {
    // The log filter is shared by the whole process, so it is put back at the end. An ASSERT_ in
    // between could return early and leave the Debug level on for later tests.
    const engine::log::Filter was = engine::log::filter();
    engine::log::set_level(engine::log::Level::Debug);
    // Drops older lines, so the search below cannot match one left by another test.
    engine::log::clear_recent();
    ItemWorld t;
    // Source container and slot, target container, and an optional count. Bag 4 is 18 + 4 = 22 on
    // the wire and container 8 is 58 + 8 = 66. The placement command has no count, so splitting
    // off becomes a SplitItem with slot 255, which leaves the place within the bag open, and its
    // count of 300 is capped at 255. The two bad requests are skipped one by one, after the good
    // ones went out.
    t.host->autostores = {
        {0, 3, 0, std::nullopt},   // PutItemInBackpack
        {0, 3, 4, std::nullopt},   // PutItemInBag(4)
        {-1, 2, 8, std::nullopt},  // into the third bank bag
        {0, 3, 1, 300},            // split off into bag 1
        {0, 3, 11, std::nullopt},  // no container 11
        {0, 0, 1, std::nullopt},   // slot 0 has no wire position
    };
    drain::drain_bag_autostores(t.w);
    EXPECT_EQ(t.timeline.take(),
              (std::vector<std::string>{"AutoStoreBagItem { src_bag: 255, src_slot: 25, dst_bag: 255 }",
                                        "AutoStoreBagItem { src_bag: 255, src_slot: 25, dst_bag: 22 }",
                                        "AutoStoreBagItem { src_bag: 255, src_slot: 40, dst_bag: 66 }",
                                        "SplitItem { src_bag: 255, src_slot: 25, dst_bag: 19, dst_slot: 255, count: 255 }"}));
    const auto lines = engine::log::recent();
    EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& l) {
        return l.ends_with("ui_items: bag autostore 0/3 → bag 11 out of range — ignored");
    }));
    EXPECT_TRUE(t.locks().empty());
    engine::log::set_filter(was);
}

// A request that could not go out gets no answer, so it must not leave its positions locked.
TEST(ItemDrains, WithoutTheCommandChannelNothingStaysLocked) {
    ItemWorld t;
    t.put(0, 3, kStack, kStackEntry, templ(0, 0, 0x4));  // a lockbox
    // Stands for a world with no connection: building a command still works, but sending it fails.
    t.w.remove_resource<qnet::NetCommands>();
    // A whole move and a split of 2, so both ways of sending are covered.
    t.host->moves = {{0, 3, 0, 5, std::nullopt}, {0, 3, 0, 5, 2}};
    drain::drain_container_moves(t.w);
    EXPECT_TRUE(t.timeline.take().empty()) << "no lock announced for a move that did not go out";
    {
        const quarnel_fixtures::DebugLines lines;
        t.use(0, 3);
        EXPECT_EQ(quarnel_fixtures::log_lines_with("not sent"), 0u);
    }
    // A move records its locks after the command has gone out, so a failed one has nothing to
    // undo. A lockbox is locked before its command, so here the lock has to be taken back, and
    // that makes two events.
    EXPECT_EQ(t.timeline.take(), (std::vector<std::string>{"ITEM_LOCK_CHANGED", "ITEM_LOCK_CHANGED"}))
        << "the lockbox is locked and released again";
    EXPECT_TRUE(t.locks().empty());
}

TEST(ItemDrains, NothingIsTakenWithoutAScriptHost) {
    ItemWorld t;
    // The checks still read t.host after this removal, so the fixture has to keep the host alive
    // by itself.
    t.w.remove_resource<ui_script::InstalledHost>();
    t.host->moves = {{0, 1, 0, 2, std::nullopt}};
    drain::drain_container_moves(t.w);
    drain::drain_container_autoequips(t.w);
    drain::drain_bag_autostores(t.w);
    script_calls::apply_script_calls(t.w);
    EXPECT_TRUE(t.timeline.take().empty());
    // The move stays in the queue; a drain without a host neither applies nor discards it.
    EXPECT_EQ(t.host->moves.size(), 1u);
}

// ---- the right-click on an item ----------------------------------------------------------------

TEST(ItemUse, AnOpenVendorOrBankDecidesBeforeTheItem) {
    struct Case {
        const char* name;
        bool vendor, bank;
        std::pair<int64_t, uint32_t> at;
        std::vector<std::string> timeline;
    };
    // With both windows open the vendor comes first. At a vendor an empty slot ends the click
    // there. The bank cases need no item, because their commands name positions: bank slot 5 is 38
    // + 5 = 43, container 6 is bag 64 and bag 2 is bag 20. Where the click came from picks the
    // direction: bank positions are withdrawn, carried ones deposited.
    const Case cases[] = {
        {"a sale of a filled slot, even with the bank open", true, true, {0, 1},
         {"SellItem { vendor: " + std::to_string(kVendor) + ", item_guid: " + std::to_string(kSword) + ", count: 0 }"}},
        {"no sale of an empty slot", true, false, {0, 3}, {}},
        {"a bank slot is withdrawn", false, true, {-1, 5}, {"AutoStoreBankItem { bag: 255, slot: 43 }"}},
        {"a bank bag's slot is withdrawn", false, true, {6, 2}, {"AutoStoreBankItem { bag: 64, slot: 1 }"}},
        {"a bag's slot is deposited", false, true, {2, 1}, {"AutoBankItem { bag: 20, slot: 0 }"}},
        {"a backpack slot 17 is out of range", false, false, {0, 17}, {}},
        {"out of range with the bank open", false, true, {0, 17}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemWorld t;
        t.put(0, 1, kSword, kSwordEntry, templ(13));
        if (c.vendor) t.w.insert_resource(ui_merchant::MerchantOpen{kVendor});
        if (c.bank) t.w.insert_resource(ui_bank::BankOpen{kBanker});
        t.use(c.at.first, c.at.second);
        EXPECT_EQ(t.timeline.take(), c.timeline);
    }
}

TEST(ItemUse, TheItemDecidesWhatARightClickMeans) {
    constexpr uint32_t kQuest = 123, kPage = 55;
    // Flags of the item's template. They are not the flags in the object's own field 21, which
    // tell a wrapped gift from plain wrapping paper below.
    constexpr uint32_t kGiftWrapper = 0x200, kOpenable = 0x4;
    struct Case {
        const char* name;
        quarnel_app::items::ItemInfo info;
        std::vector<std::pair<uint16_t, uint32_t>> fields;  // the item object's own
        std::vector<std::string> timeline;
    };
    // An item that could be equipped and also starts a quest, which shows that the quest is
    // considered first.
    auto quest_sword = templ(13);
    quest_sword.start_quest = kQuest;
    auto book = templ(0);
    book.page_text = kPage;
    auto potion = templ(0);
    give_use_spell(potion, kHeal);
    // The template and the object's own fields together choose the action, with the item at
    // backpack slot 2, wire slot 24, in each case. The wrapper flag alone means paper, which makes
    // no traffic, and with 0x8 in field 21 it means a gift to open. Field 45 holds a letter's text
    // id. The reader and the cursor are changed locally, so those cases expect an empty timeline.
    const Case cases[] = {
        {"an equippable item is equipped", templ(13), {}, {"AutoEquipItem { bag_index: 255, slot: 24 }"}},
        {"an equippable quest starter asks for its quest", quest_sword, {},
         {"QuestgiverQuery { npc: 4611686018427387921, quest: 123 }"}},
        {"a wrapped gift opens", templ(0, 0, kGiftWrapper), {{21, 0x8}}, {"OpenItem { bag_index: 255, slot: 24 }"}},
        {"wrapping paper arms the cursor", templ(0, 0, kGiftWrapper), {}, {}},
        {"a book opens the reader", book, {}, {}},
        {"a letter opens the reader", templ(0), {{45, 900}}, {}},
        {"a lockbox locks before it opens", templ(0, 0, kOpenable), {},
         {"ITEM_LOCK_CHANGED", "OpenItem { bag_index: 255, slot: 24 }"}},
        {"a potion casts its use spell", potion, {}, {"UseItem { bag_index: 255, slot: 24, spell_index: 0, target: SelfImplicit }"}},
        {"an item without a use spell sends nothing", templ(0), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemWorld t;
        // The potion's case needs the spell's data to cast; the other cases do not depend on it.
        t.spells({heal_spell()});
        t.put(0, 2, kSword, kSwordEntry, c.info, c.fields);
        t.use(0, 2);
        EXPECT_EQ(t.timeline.take(), c.timeline);
    }

    ItemWorld t;
    t.put(0, 2, kSword, kSwordEntry, templ(13));
    t.use(0, 2);
    // A new cursor starts before the messages still held, so it reads the one the click has just
    // written.
    engine::MessageCursor cursor;
    const auto sounds = t.w.res<engine::Messages<quarnel_app::sound::ui::AutoEquipSound>>()->read(cursor);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]->display_id, 7013u) << "the equip sound of the item's display";

    ItemWorld paper;
    paper.put(0, 2, kSword, kSwordEntry, templ(0, 0, kGiftWrapper));
    paper.use(0, 2);
    // Armed wrapping paper is remembered by its script position, not its wire slot, and fits the
    // wraps queue that is filled once an item is picked.
    EXPECT_EQ(paper.host->gift_wrap, (std::pair<int64_t, uint32_t>{0, 2}));

    ItemWorld box;
    box.put(0, 2, kSword, kSwordEntry, templ(0, 0, kOpenable));
    box.use(0, 2);
    // Opening records a lock on the box with count 1 and also latches its guid for the loot.
    EXPECT_EQ(box.locks(), (std::vector<ops::PendingItemEntry>{{0, 2, kSword, 1}}));
    EXPECT_EQ(box.w.res<ui_loot::LootLatch>()->guid, std::optional(kSword));
}

TEST(ItemUse, ASecondClickOnTheShownBookOrLetterClosesTheReader) {
    auto book = templ(0);
    book.page_text = 55;
    for (const bool letter : {false, true}) {
        SCOPED_TRACE(letter ? "letter" : "book");
        ItemWorld t;
        // The letter is told by field 45 and has no page text; the book is the reverse. Both have
        // to close the same way.
        if (letter) t.put(0, 2, kSword, kSwordEntry, templ(0), {{45, 900}});
        else t.put(0, 2, kSword, kSwordEntry, book);
        t.put(0, 3, kShirt, kShirtEntry, book);
        t.use(0, 2);
        const auto* reader = t.w.res<ui_item_text::ItemTextOpen>();
        ASSERT_TRUE(reader && reader->is_open());
        EXPECT_EQ(reader->source, kSword);
        EXPECT_EQ(reader->mode, letter ? ui_item_text::ReaderMode::Letter : ui_item_text::ReaderMode::Pages);
        EXPECT_EQ(reader->text_id, letter ? 900u : 0u);
        t.use(0, 3);
        EXPECT_EQ(t.w.res<ui_item_text::ItemTextOpen>()->source, kShirt) << "another book replaces it";
        // The reader now shows the shirt's book, so this click is the second one on the same item
        // and closes it; the click before was the first on another item and replaced the text.
        t.use(0, 3);
        EXPECT_FALSE(t.w.res<ui_item_text::ItemTextOpen>()->is_open());
        // The click just marks the close as pending. The reader's feed fires the event, and it is
        // not run here, so the timeline stays empty.
        EXPECT_TRUE(t.w.res<ui_item_text::ItemTextOpen>()->close_pending);
        EXPECT_TRUE(t.timeline.take().empty());
    }
}

TEST(ItemUse, EquippedItemsAreUsedByTheirInventorySlot) {
    auto trinket = templ(13);
    give_use_spell(trinket, kHeal);
    struct Case {
        const char* name;
        uint32_t slot;
        uint32_t unit_flags;
        std::vector<std::string> timeline;
        bool refused;
    };
    // Worn slots run from 1 to 19 in the script and are one lower on the wire, so 16 becomes 15.
    // The disarm flag blocks slot 16 and leaves slot 14 usable.
    const Case cases[] = {
        {"slot 0 is out of range", 0, 0, {}, false},
        {"slot 20 is out of range", 20, 0, {}, false},
        {"slot 16 is wire slot 15", 16, 0, {"UseItem { bag_index: 255, slot: 15, spell_index: 0, target: SelfImplicit }"}, false},
        {"a disarmed main hand refuses", 16, 0x200000, {}, true},
        {"a disarm leaves the other slots", 14, 0x200000, {"UseItem { bag_index: 255, slot: 13, spell_index: 0, target: SelfImplicit }"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemWorld t;
        t.spells({heal_spell()});
        // The main hand gets a copy with an item class of its own, while slot 14 keeps the plain
        // trinket; both have the same use spell, so a difference in the result is not due to the
        // spell.
        auto weapon = trinket;
        weapon.class_ = 2;
        t.put(-100, 16, kSword, kSwordEntry, weapon);
        t.put(-100, 14, kShirt, kShirtEntry, trinket);
        // Field 46 holds the player's unit flags, which carry the disarm.
        t.me().insert(46, c.unit_flags);
        t.use_worn(c.slot);
        EXPECT_EQ(t.timeline.take(), c.timeline);
        const auto& errors = t.w.res<quarnel_app::ui_action::UiErrorKeys>()->errors;
        std::vector<quarnel_app::ui_action::UiError> refusal;
        if (c.refused) refusal.push_back(quarnel_app::ui_action::UiError{{}, "ERR_CANT_USE_DISARMED"});
        // Compares the whole list, so the cases without a refusal also prove that no error was
        // shown, even for a slot out of range.
        EXPECT_EQ(errors, refusal);
    }
}

TEST(ItemUse, AToggledAuraIsCancelledAndABindOnUseItemWaits) {
    // The same spell id as the potion's, but with an active icon. That is what lets a click switch
    // off a running aura; a spell without one is cast again.
    quarnel_formats::spells::SpellDisplay toggle;
    toggle.id = kHeal;
    toggle.active_icon_id = 1;
    auto potion = templ(0);
    give_use_spell(potion, kHeal);
    {
        SCOPED_TRACE("the aura is on");
        ItemWorld t;
        t.spells({toggle});
        t.put(0, 2, kPotion, kPotionEntry, potion);
        t.me().insert(47 + 3, kHeal);  // aura slot 3
        // The flags are packed four bits to an aura slot, eight slots to a field, so slot 3 starts
        // at bit 12 of field 95 and the value is 0x9000. The aura's id sits in a field of its own,
        // 47 + 3 = 50.
        t.me().insert(95, 0x9u << 12);  // its flags: cancelable
        t.use(0, 2);
        EXPECT_EQ(t.timeline.take(), std::vector<std::string>{"CancelAura { spell_id: 2050 }"});
    }
    {
        SCOPED_TRACE("binds on use");
        ItemWorld t;
        // The spell is a toggle here too, but no aura is set, so the click goes on to the use and
        // meets the binding check.
        t.spells({toggle});
        auto binding = potion;
        binding.bonding = 3;
        t.put(0, 2, kPotion, kPotionEntry, binding);
        t.use(0, 2);
        EXPECT_EQ(t.timeline.take(), std::vector<std::string>{"USE_BIND_CONFIRM"});
        const auto* held = t.w.res<PendingBindOnUse>();
        ASSERT_TRUE(held && held->request);
        EXPECT_EQ(held->request->item, kPotion);
        EXPECT_EQ(held->request->use_spell, std::optional(kHeal));
        // The held request keeps the item's guid, its spell and the wire slot, 22 + 2 = 24, so the
        // use can go out later without another click.
        EXPECT_EQ(held->request->wire_slot, 24);
    }
    {
        SCOPED_TRACE("the template is not known yet");
        ItemWorld t;
        // Spawned by hand because put() would also register the template. The inventory field is
        // then needed to place the item: a guid takes two fields, so backpack slot 1 is at 532 and
        // slot 2 at 532 + 2.
        t.spawn(kPotion, kPotionEntry);
        t.inventory_field(532 + 2, kPotion);
        t.use(0, 2);
        const auto sent = t.timeline.take();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(sent[0].starts_with("ItemQuery")) << "the template is asked for, nothing else: " << sent[0];
        // The first query is still open, so the second click sends nothing, and the item is not
        // used by guesswork.
        t.use(0, 2);
        EXPECT_TRUE(t.timeline.take().empty()) << "asked once";
    }
}

}  // namespace
}  // namespace quarnel_app::ui_items::drain_test
