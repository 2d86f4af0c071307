// The item methods of the other windows and of links: what each finds in its snapshot, what it
// leaves alone when there is nothing, and its fallback while the template is missing.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script/auction/state.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/craft/state.hpp"
#include "quarnel_ui/script/loot/state.hpp"
#include "quarnel_ui/script/mail/state.hpp"
#include "quarnel_ui/script/merchant/state.hpp"
#include "quarnel_ui/script/quest/state.hpp"
#include "quarnel_ui/script/trade/state.hpp"
#include "quarnel_ui/script/tradeskill/state.hpp"

#include "methods_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using tooltip_item::render::kWhite;
using tooltip_item::render::quality_rgb;

// Every window open with one item (id 700 + n, no templates) where its method looks first.
struct WindowsHost : MethodsHost {
    // Each id is used by one seeded item, so the sorted list of template asks tells which look-ups
    // reached their item. Trade slots are stored from 0 and addressed from 1: slots[0] answers to
    // SetTradePlayerItem(1) and slots[6] to SetTradeTargetItem(7).
    WindowsHost() {
        trade::TradeState trade;
        trade.player.slots[0] = trade::TradeSlotItem{.name = "Given", .quality = 3, .item_id = 701};
        trade.target.slots[6] = trade::TradeSlotItem{.name = "Taken", .item_id = 702};
        host.set_trade(trade);
        // Only row 3 can be drawn. Row 1 has an item id but is coin, and row 2 is empty, so both
        // must count as nothing found.
        host.set_loot(loot::LootState{.rows = {loot::LootRow{.name = "Coins", .item_id = 1, .coin = true},
                                               std::nullopt,
                                               loot::LootRow{.name = "Looted", .quality = 4, .item_id = 703}}});
        host.set_loot_rolls(loot::LootRollsState{.rolls = {{.roll_id = 9, .name = "Rolled", .item_id = 704}}});
        // The first mail has no item id, so index 1 finds nothing while index 2 finds 705.
        host.set_mail(mail::MailState{.inbox = {{.item_name = "Note"}, {.item_name = "Mailed", .item_id = 705}}});
        auction::AuctionState house;
        // Only the list that 'list' names is filled; 'bidder' has no row 1.
        house.lists[0].rows = {{.name = "Listed", .item_id = 706}};
        host.set_auction(house);
        cursor::CursorItem sold;
        sold.bag = 1;
        sold.slot = 3;
        sold.item_id = 707;
        // The bag and slot matter as well as the id: auction_sell_item() reports them as the pair
        // {1, 3}.
        host.model_mut()->auction_sell_item = sold;
        cursor::CursorItem attached;
        attached.item_id = 708;
        host.set_send_mail_item(attached);
        merchant::MerchantItemStats stats{.quality = 2, .item_class = 2, .damage_min = 3.5f, .damage_max = 7.0f};
        host.set_merchant(merchant::MerchantState{.items = {{.name = "Sold", .item_id = 709, .stats = stats}},
                                                  .buyback = {{.name = "Back", .item_id = 710}}});
        host.set_quest(quest::QuestState{.choices = {{.name = "Chosen", .quality = 2, .item_id = 711}}});
        tradeskill::TradeSkillState skill;
        // This single recipe answers to index 2, and index 1 finds nothing. A second argument
        // picks a reagent instead of the product.
        skill.recipes = {{.name = "Potion", .reagents = {{.name = "Herb", .item_id = 713}}, .product_id = 712}};
        host.set_trade_skill(skill);
        // The first recipe has no reagents, so SetCraftItem(1, 1) misses although the recipe
        // itself exists.
        host.set_craft(craft::CraftState{.recipes = {{.name = "Arcane Rod"},
                                                     {.name = "Enchant", .reagents = {{.name = "Dust", .item_id = 714}}}}});
    }
    // What a call leaves: the handlers that ran and the lines, as "cleared|A;B" ("|" alone for none).
    std::string after(const std::string& call) {
        // Seeding ends by emptying the handler log, so only handlers fired by the call itself are
        // reported.
        seed_line();
        const std::string result = eval("RenderTip:" + call);
        std::string out = handlers() + "|";
        for (const std::string& text : texts()) out += text + ";";
        // Methods without results leave the text starting at the handler part. A failed call would
        // put its "error: " message in front and so fail the comparison.
        return result.empty() ? out : result + " " + out;
    }
};

// An untouched tooltip reads "|Before;": no handler ran and the seeded line is still there. The
// calls cover index 0, rows past the end, rows without an item, an unknown roll id, a list word in
// the wrong case and links that name no item. Since after() seeds again for each call, one case
// can't hide the effect of another.
TEST(MethodsWindows, NothingFoundLeavesTheTooltipAlone) {
    WindowsHost t;
    for (const char* call : {"SetLootItem(0)", "SetLootItem(1)", "SetLootItem(2)", "SetLootItem(4)",
                             "SetLootRollItem(8)", "SetTradePlayerItem(8)", "SetTradeTargetItem(0)",
                             "SetTradePlayerItem(2)", "SetInboxItem(1)", "SetInboxItem(3)", "SetAuctionItem('LIST', 1)",
                             "SetAuctionItem('bidder', 1)", "SetMerchantItem(2)", "SetBuybackItem(2)",
                             "SetTradeSkillItem(1)", "SetTradeSkillItem(2, 0)", "SetTradeSkillItem(2, 2)",
                             "SetCraftItem(1, 1)", "SetCraftItem(2, 0)", "SetHyperlink('no link here')",
                             "SetHyperlink('enchant:0')"})
        EXPECT_EQ(t.after(call), "|Before;") << call;
    // The host is shared by the whole loop, so this proves that none of the misses asked for a
    // template.
    EXPECT_TRUE(t.asks().empty());
}

// With a source quality the name takes that colour; the trade target and the roll set none and
// come out as quality 1, while recipe, reagent and link names are white. A nil reagent index means
// the product, unlike 0, which finds nothing. An empty line list means the item was found, so the
// old lines are cleared and the tooltip is hidden until its template is there.
TEST(MethodsWindows, FallbackNameLinesWhileTemplatesAreMissing) {
    WindowsHost t;
    struct Case {
        const char* call;
        std::vector<RenderLine> lines;
    } cases[] = {
        {"SetTradePlayerItem(1)", {{"Given", quality_rgb(3)}}},
        {"SetTradeTargetItem(7)", {{"Taken", quality_rgb(1)}}},
        {"SetLootItem(3)", {{"Looted", quality_rgb(4)}}},
        {"SetLootRollItem(9)", {{"Rolled", quality_rgb(1)}}},
        {"SetQuestItem('choice', 1)", {{"Chosen", quality_rgb(2)}}},
        {"SetTradeSkillItem(2)", {{"Potion", kWhite}}},
        {"SetTradeSkillItem(2, 1)", {{"Herb", kWhite}}},
        {"SetTradeSkillItem(2, nil)", {{"Potion", kWhite}}},
        {"SetCraftItem(2, 1)", {{"Dust", kWhite}}},
        {"SetHyperlink('|cffffffff|Hitem:715:0:0:0|h[Linked]|h|r')", {{"Linked", kWhite}}},
        {"SetHyperlink('\\255|Hitem:715:0:0:0|h[Linked]|h')", {{"Linked", kWhite}}},  // invalid UTF-8 is no error
        {"SetHyperlink('item:716')", {}},  // no bracketed name: empty and hidden
        // These draw nothing while the template is missing.
        {"SetInboxItem(2)", {}},
        {"SetAuctionItem('list', 0)", {}},
        {"SetAuctionSellItem()", {}},
        {"SetSendMailItem()", {}},
    };
    for (const Case& c : cases) {
        t.seed_line();
        EXPECT_EQ(t.eval("RenderTip:" + std::string(c.call)), "") << c.call;
        // Exactly one cleared call is expected, also for the cases that end up empty.
        EXPECT_EQ(t.handlers(), "cleared") << c.call;
        EXPECT_EQ(t.lines(), c.lines) << c.call;
        EXPECT_EQ(t.shown(), !c.lines.empty()) << c.call;
    }
    // Even the cases that draw nothing ask for their template. Items 712 and 715 are reached twice
    // but listed once, and 709 and 710 are absent because no vendor method is called here.
    EXPECT_EQ(t.asks(), (std::vector<uint32_t>{701, 702, 703, 704, 705, 706, 707, 708, 711, 712, 713, 714, 715, 716}));
}

TEST(MethodsWindows, EmptiedSellAndMailSlotsShowNothing) {
    WindowsHost t;
    // Checked first, so that the nullopt below shows the clearing worked and not that the slot was
    // never filled.
    EXPECT_EQ(t.host.auction_sell_item(), (std::pair<int64_t, uint32_t>{1, 3}));
    t.host.clear_auction_sell_item();
    t.host.drop_send_mail_item();
    EXPECT_EQ(t.host.auction_sell_item(), std::nullopt);
    EXPECT_EQ(t.after("SetAuctionSellItem()"), "|Before;");
    EXPECT_EQ(t.after("SetSendMailItem()"), "|Before;");
    // A held record with item id 0 is an empty slot too.
    t.host.set_send_mail_item(cursor::CursorItem{});
    // The record is present this time, so the method has to check the id and not just whether
    // something is held.
    EXPECT_EQ(t.after("SetSendMailItem()"), "|Before;");
}

TEST(MethodsWindows, QuestTypeWordsAreExact) {
    WindowsHost t;
    // An unknown word or row clears and hides without the cleared handler.
    for (const char* call : {"SetQuestItem('Choice', 1)", "SetQuestItem('choice', 2)", "SetQuestLogItem('required', 1)"}) {
        // A bare "|" differs from the "|Before;" of other misses: the seeded line is gone, yet no
        // handler ran.
        EXPECT_EQ(t.after(call), "|") << call;
        EXPECT_FALSE(t.shown()) << call;
    }
    t.host.set_quest_log(quest::QuestLogState{
        .entries = {{.title = "Q", .detail = quest::QuestLogDetail{.rewards = {{.name = "Prize", .item_id = 720}}}}}});
    // The reward exists by now, so the miss comes from the selection alone. The same call draws it
    // once entry 1 is selected.
    EXPECT_EQ(t.after("SetQuestLogItem('reward', 1)"), "|");  // nothing selected
    t.host.set_quest_log_selection(1);
    EXPECT_EQ(t.after("SetQuestLogItem('reward', 1)"), "cleared|Prize;");
}

TEST(MethodsWindows, VendorRowsDrawTheirOwnStatsUntilTheTemplateArrives) {
    WindowsHost t;
    // The whole-number format makes the rounding visible: the seeded 3.5 to 7.0 is drawn as 3 - 7,
    // the minimum being rounded down.
    t.run_ok("DAMAGE_TEMPLATE = '%d - %d Damage'");
    // Index 0 reads as the first row; the row's name and damage range stand in for the template.
    EXPECT_EQ(t.after("SetMerchantItem(0)"), "cleared|Sold;3 - 7 Damage;");
    // The colour comes from the quality in the row's own stats, since no template is stored yet.
    EXPECT_EQ(t.lines()[0].color, quality_rgb(2));
    EXPECT_EQ(t.after("SetBuybackItem(1)"), "cleared|Back;");
    EXPECT_EQ(t.asks(), (std::vector<uint32_t>{709, 710}));
    t.add_template(709, item_template("Real Sword"));
    // Once stored, the template wins over the row: its name replaces "Sold" and the row's damage
    // line is gone.
    EXPECT_EQ(t.after("SetMerchantItem(1)"), "cleared|Real Sword;");
}

// The loot row and the link reach the same suffix by different ways: the row through its
// random_property, the link through the third number after "item:", here 77. Both keep the name
// they carry, "Blade of the Monkey", over the template's "Plain Blade", and both add the enchant's
// line.
TEST(MethodsWindows, LinkAndWindowInstancesCarryNamesAndSuffixEnchants) {
    WindowsHost t;
    item_stats::ItemTemplateView view = item_template("Plain Blade");
    t.add_template(703, view);
    t.add_template(715, view);
    container::RandomPropertyView suffix;
    suffix.enchants = {{.slot = 4, .name = "+3 Agility"}};
    t.host.set_random_properties({{77, suffix}});
    t.host.set_loot(loot::LootState{.rows = {loot::LootRow{.name = "Blade of the Monkey", .item_id = 703, .random_property = 77}}});
    EXPECT_EQ(t.after("SetLootItem(1)"), "cleared|Blade of the Monkey;+3 Agility;");
    EXPECT_EQ(t.after("SetHyperlink('|Hitem:715:0:77:0|h[Blade of the Monkey]|h')"), "cleared|Blade of the Monkey;+3 Agility;");
}

// Only a bag slot offers to open its item: a loot row or a link of an openable box does not.
TEST(MethodsWindows, OnlyABagSlotOffersToOpenItsItem) {
    // Seeded row 3 is replaced by a single row that reuses id 703, so the loot row and the link
    // share one template. Any offer to open the box would show as an extra line after its name.
    WindowsHost t;
    item_stats::ItemTemplateView view = item_template("Box");
    view.flags = 0x4;
    t.add_template(703, view);
    t.host.set_loot(loot::LootState{.rows = {loot::LootRow{.name = "Box", .item_id = 703}}});
    EXPECT_EQ(t.after("SetLootItem(1)"), "cleared|Box;");
    EXPECT_EQ(t.after("SetHyperlink('|Hitem:703:0:0:0|h[Box]|h')"), "cleared|Box;");
}

TEST(MethodsWindows, ReceiverErrorsComeOnlyWhereTheSequenceResolvesFirst) {
    WindowsHost t;
    // The receiver passed below is a plain table without the identity field, so this error appears
    // as soon as a method resolves its tooltip. When it appears reveals the order of the steps.
    const std::string identity = "runtime error: not a quarnel frame/region object (missing T[0] identity)";
    // Resolved before the look-up: the error even without an item.
    EXPECT_EQ(t.eval("pcall(RenderTip.SetLootItem, {}, 0)"), "false," + identity);
    // The unknown word would find no item, but the receiver is resolved before the word matters.
    EXPECT_EQ(t.eval("pcall(RenderTip.SetQuestItem, {}, 'x', 1)"), "false," + identity);
    // Resolved only once something was found.
    EXPECT_EQ(t.eval("pcall(RenderTip.SetTradeSkillItem, {}, 1)"), "true");
    // Text without a link ends the call early, so the bad receiver is never noticed; 'item:5'
    // parses as an item and does reach it.
    EXPECT_EQ(t.eval("pcall(RenderTip.SetHyperlink, {}, 'nothing')"), "true");
    EXPECT_EQ(t.eval("pcall(RenderTip.SetHyperlink, {}, 'item:5')"), "false," + identity);
}

TEST(MethodsWindows, TheNineteenMethodsAreOnEveryTooltip) {
    WindowsHost t;
    // A second tooltip shows that the methods belong to the frame type and were not just put on
    // RenderTip. They are only looked up, not called, so no window data is needed.
    t.run_ok("Other = CreateFrame('GameTooltip', 'OtherTip')");
    for (const char* name :
         {"SetQuestItem", "SetQuestLogItem", "SetHyperlink", "SetInventoryItem", "SetBagItem", "SetTradePlayerItem",
          "SetTradeTargetItem", "SetLootItem", "SetLootRollItem", "SetMerchantCompareItem", "SetAuctionCompareItem",
          "SetMerchantItem", "SetBuybackItem", "SetInboxItem", "SetAuctionItem", "SetAuctionSellItem",
          "SetSendMailItem", "SetTradeSkillItem", "SetCraftItem"})
        EXPECT_EQ(t.eval(std::string("type(Other.") + name + ")"), "function") << name;
}

}  // namespace
}  // namespace quarnel_ui::script::testing
