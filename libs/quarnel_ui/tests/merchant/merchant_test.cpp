// The vendor functions through a real interpreter: the readers' defaults, the buy requests with the
// item id they named, the cursor pick-up and sale, the repair cursor and the buy cursors.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/merchant/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using merchant::MerchantBuy;
using merchant::MerchantItem;
using merchant::MerchantState;

// Derives name, texture and link from the id, so a test can write out the expected answer by hand:
// row(4540, 100, 1, 20) answers as "Item 4540" with the link
// "|cffffffff|Hitem:4540:0:0:0|h[Item]|h|r". Without a stack argument max_stack stays empty, which
// is how the buyback rows are built.
MerchantItem row(uint32_t item_id, uint32_t price, uint32_t quantity = 1, std::optional<uint32_t> stack = std::nullopt) {
    MerchantItem item;
    item.name = "Item " + std::to_string(item_id);
    item.texture = "Interface\\Icons\\I" + std::to_string(item_id);
    item.link = "|cffffffff|Hitem:" + std::to_string(item_id) + ":0:0:0|h[Item]|h|r";
    item.item_id = item_id;
    item.max_stack = stack;
    item.price = price;
    item.quantity = quantity;
    // The info readers report this count unchanged as their fifth value, hence the -1 in the
    // expected strings. vendor() overwrites it on the rows that need another count.
    item.available = -1;
    return item;
}

// Three goods (a bundle of 5, a stack of 20, one whose template has not arrived) and two buybacks.
MerchantState vendor(bool can_repair = true) {
    MerchantState state;
    // The third row sets nothing but its id, so everything else keeps the struct's defaults, and
    // the info reader answers "nil,nil,0,1" for name, texture, price and quantity.
    state.items = {row(159, 25, 5, 20), row(4540, 100, 1, 20), MerchantItem{.item_id = 2070}};
    state.items[2].available = 3;
    state.buyback = {row(2589, 40), row(765, 7)};
    state.buyback[0].link.reset();
    // Zero must come through as 0 in GetBuybackItemInfo(1) and not be taken for the -1 that row()
    // sets.
    state.buyback[0].available = 0;
    state.can_repair = can_repair;
    return state;
}

// Adds probes to the sheet host that look straight into the model. take_events and take_write
// drain what they report, so their order between script calls decides which call an event or write
// is credited to.
struct VendorHost : testing::SheetHost {
    // Returns the names in queue order and drops the event arguments. The queue is emptied as
    // well, so the next call reports only what was queued after this one.
    std::vector<std::string> take_events() {
        std::vector<std::string> names;
        auto m = host.model_mut();
        for (const auto& queued : m->queued_events) names.push_back(queued.first);
        m->queued_events.clear();
        return names;
    }
    // Writes the payload directly instead of going through a pick-up call. The test that uses it
    // can therefore expect exactly one CURSOR_UPDATE, the one from PickupMerchantItem.
    void hold_bag_item(int64_t bag, uint32_t slot) {
        cursor::CursorItem item;
        item.bag = bag;
        item.slot = slot;
        item.item_id = 2589;
        host.model_mut()->cursor->payload = cursor::CursorPayload{cursor::payload::Item{item}};
    }
    // Returns a copy, so the result stays valid after the cursor changes. An empty cursor and a
    // payload of another kind both give nullopt; cursor_empty() tells the two apart.
    std::optional<cursor::payload::MerchantOffer> held_offer() {
        auto m = host.model_mut();
        if (!m->cursor->payload) return std::nullopt;
        const auto* offer = std::get_if<cursor::payload::MerchantOffer>(&*m->cursor->payload);
        return offer ? std::optional(*offer) : std::nullopt;
    }
    bool cursor_empty() { return !host.model_mut()->cursor->payload.has_value(); }
    // The cursor write since the last call: "none", "default" or the shape's byte.
    std::string take_write() {
        auto m = host.model_mut();
        // Reading the flag also clears it, so a second call with no write in between gives "none".
        // The shape itself is left alone, which is why the flag and not the shape decides whether
        // a write happened.
        if (!std::exchange(m->cursor_written, false)) return "none";
        // The cast makes the shape print as a number: shape 0 gives "0". A write that left no
        // shape set is reported as "default".
        return m->cursor_shape ? std::to_string(int(*m->cursor_shape)) : "default";
    }
};

// Runs one table twice on the same host, first with no vendor and then with vendor() open, so each
// reader is checked for both its fallback and its stored value.
TEST(MerchantApi, ReadersAnswerTheirDefaultsAndTheStoredRows) {
    struct Case {
        const char* call;
        const char* closed;  // no vendor open
        const char* open;
    };
    // The info answers list name, texture, price, quantity and available, then a value that is 1
    // in all these cases. Row 1 holds price 25 and quantity 5 and answers 25,5: the price is given
    // as stored, not divided by the bundle. Indices 0 and 4 lie just outside the three rows and
    // get the fallback, while -1 raises an error.
    const Case cases[] = {
        {"GetMerchantNumItems()", "0", "3"},
        {"GetNumBuybackItems()", "0", "2"},
        {"GetMerchantItemInfo(1)", "nil,nil,0,1,0,1", "Item 159,Interface\\Icons\\I159,25,5,-1,1"},
        {"GetMerchantItemInfo(3)", "nil,nil,0,1,0,1", "nil,nil,0,1,3,1"},
        {"GetMerchantItemInfo(0)", "nil,nil,0,1,0,1", "nil,nil,0,1,0,1"},
        {"GetMerchantItemInfo(4)", "nil,nil,0,1,0,1", "nil,nil,0,1,0,1"},
        {"GetMerchantItemInfo('2')", "nil,nil,0,1,0,1", "Item 4540,Interface\\Icons\\I4540,100,1,-1,1"},
        {"GetBuybackItemInfo(1)", "nil,nil,0,1,0,1", "Item 2589,Interface\\Icons\\I2589,40,1,0,1"},
        {"GetBuybackItemInfo(3)", "nil,nil,0,1,0,1", "nil,nil,0,1,0,1"},
        {"GetMerchantItemLink(2)", "nil", "|cffffffff|Hitem:4540:0:0:0|h[Item]|h|r"},
        {"GetMerchantItemLink(3)", "nil", "nil"},
        {"GetMerchantItemLink(0)", "nil", "nil"},
        {"CanMerchantRepair()", "nil", "1"},
        {"GetRepairAllCost()", "0,false", "250,true"},
        {"InRepairMode()", "nil", "nil"},
        {"GetMerchantItemInfo(-1)", "error: runtime error: bad argument #1 (number out of range)",
         "error: runtime error: bad argument #1 (number out of range)"},
        {"GetMerchantItemInfo({})", "error: runtime error: bad argument #1 (number expected, got table)",
         "error: runtime error: bad argument #1 (number expected, got table)"},
    };
    VendorHost h;
    // The cost is set before a vendor exists, so "0,false" in the closed column comes from the
    // missing vendor and not from a missing cost.
    h.host.set_repair_all_cost(250);
    // This pass has to come before set_merchant, since nothing closes the vendor again in this
    // test.
    for (const Case& c : cases) EXPECT_EQ(h.answer(c.call), c.closed) << c.call;
    h.host.set_merchant(vendor());
    for (const Case& c : cases) EXPECT_EQ(h.answer(c.call), c.open) << c.call;
    // A vendor that does not repair hides its cost.
    h.host.set_merchant(vendor(false));
    EXPECT_EQ(h.answer("CanMerchantRepair()"), "nil");
    // The cost of 250 is still stored here; only can_repair differs from the pass that answered
    // "250,true".
    EXPECT_EQ(h.answer("GetRepairAllCost()"), "0,false");
}

// The index is converted more loosely than in GetMerchantItemInfo: -5 answers 1 here, where -1 is
// a range error there. Values that are not numeric raise the usage text instead of the numbered
// argument error.
TEST(MerchantApi, MaxStackReadsItsArgumentAsAPlainNumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"1", "1"},            // sold in bundles of 5
        {"2", "20"},           // one per purchase, stacks of 20
        {"3", "1"},            // template not arrived
        {"'2'", "20"},         // a numeric string
        {"2.9", "20"},         // truncated
        {"4294967298", "20"},  // the low 32 bits: 2
        {"0", "1"},
        {"-5", "1"},
        {"4", "1"},
        {"{}", "error: runtime error: Usage: GetMerchantItemMaxStack(index)"},
        {"nil", "error: runtime error: Usage: GetMerchantItemMaxStack(index)"},
        {"'two'", "error: runtime error: Usage: GetMerchantItemMaxStack(index)"},
    };
    VendorHost h;
    // With no vendor the answer is 1, the same as for a row that does not exist.
    EXPECT_EQ(h.answer("GetMerchantItemMaxStack(1)"), "1");
    h.host.set_merchant(vendor());
    // Each argument is pasted in as Lua source, so "'2'" passes a string and "{}" a table.
    for (const auto& [argument, want] : cases)
        EXPECT_EQ(h.answer(std::string("GetMerchantItemMaxStack(") + argument + ")"), want) << argument;
}

// Requests are queued as plain numbers and are not checked against the vendor's list, so an index
// with no row is queued like any other.
TEST(MerchantApi, BuysKeepTheNumbersTheScriptGave) {
    VendorHost h;
    // Without a vendor the numbers are still queued.
    ASSERT_TRUE(h.host.run("BuyMerchantItem(2) BuybackItem(1)"));
    h.host.set_merchant(vendor());
    // Covers the quantity rules: left out or nil becomes 1, while an explicit 0 stays 0. Row 9 and
    // buyback slot 0 name nothing in the list and are still queued.
    ASSERT_TRUE(h.host.run("BuyMerchantItem(3) BuyMerchantItem(1, 0) BuyMerchantItem(2, nil) BuyMerchantItem(9, 4) "
                           "BuybackItem(2) BuybackItem(0)"));
    // The list is refreshed before the game side takes the requests: the requests keep the numbers
    // the script gave.
    MerchantState refreshed = vendor();
    // Swapping the first two goods and dropping a buyback makes positions mean other items, so a
    // queue that followed the list would no longer match the numbers expected below.
    std::swap(refreshed.items[0], refreshed.items[1]);
    refreshed.buyback.erase(refreshed.buyback.begin());
    h.host.set_merchant(refreshed);
    // The leading {2, 1} was queued before any vendor was open, so neither of the two set_merchant
    // calls emptied the queue. The order is the order of the script calls.
    EXPECT_EQ(h.host.take_merchant_buys(),
              (std::vector<MerchantBuy>{{2, 1}, {3, 1}, {1, 0}, {2, 1}, {9, 4}}));
    EXPECT_EQ(h.host.take_merchant_buybacks(), (std::vector<uint32_t>{1, 2, 0}));
    // Taking hands the queue over and leaves it empty, so no request is delivered twice.
    EXPECT_TRUE(h.host.take_merchant_buys().empty());
    EXPECT_TRUE(h.host.take_merchant_buybacks().empty());
    EXPECT_EQ(h.answer("BuyMerchantItem(-1)"), "error: runtime error: bad argument #1 (number out of range)");
    EXPECT_EQ(h.answer("BuyMerchantItem(1, 'x')"), "error: runtime error: bad argument #2 (number expected, got string)");
    EXPECT_EQ(h.answer("BuybackItem()"), "error: runtime error: bad argument #1 (number expected, got nil)");
    // The calls that raised an error queued nothing, not even the one whose first argument was
    // valid.
    EXPECT_TRUE(h.host.take_merchant_buys().empty());
}

// One function has three outcomes, depending on the cursor: a bag item is sold, an empty cursor
// takes the vendor row, and a held vendor row is swapped or put back.
TEST(MerchantApi, PickupPicksUpAVendorRowOrSellsTheCursorItem) {
    VendorHost h;
    // An item from a bag is sold even without an open vendor; its slot lock is not announced.
    h.hold_bag_item(2, 7);
    // The row number plays no part when a bag item is held: the sale records bag 2, slot 7, as set
    // by hold_bag_item.
    ASSERT_TRUE(h.host.run("PickupMerchantItem(1)"));
    EXPECT_TRUE(h.cursor_empty());
    EXPECT_EQ(h.take_events(), (std::vector<std::string>{"CURSOR_UPDATE"}));
    EXPECT_EQ(h.host.take_merchant_cursor_sells(), (std::vector<std::pair<int64_t, uint32_t>>{{2, 7}}));
    EXPECT_TRUE(h.host.take_merchant_cursor_sells().empty());

    // With an empty cursor and no vendor only the cursor update is queued.
    ASSERT_TRUE(h.host.run("PickupMerchantItem(2)"));
    EXPECT_TRUE(h.cursor_empty());
    EXPECT_EQ(h.take_events(), (std::vector<std::string>{"CURSOR_UPDATE"}));

    h.host.set_merchant(vendor());
    ASSERT_TRUE(h.host.run("PickupMerchantItem(2)"));
    ASSERT_TRUE(h.held_offer());
    // The last field counts from zero, so the script's row 2 is stored as index 1. The pick-up
    // queues two cursor updates, against one for the call that found no vendor.
    EXPECT_EQ(*h.held_offer(), (cursor::payload::MerchantOffer{"Interface\\Icons\\I4540", 4540, 1}));
    // A vendor item shows no action-bar grid.
    EXPECT_EQ(h.take_events(), (std::vector<std::string>{"CURSOR_UPDATE", "CURSOR_UPDATE"}));
    // Row 2 is still held at this point, so this checks that another row replaces the offer
    // instead of merely clearing it.
    ASSERT_TRUE(h.host.run("PickupMerchantItem(3)"));
    ASSERT_TRUE(h.held_offer());
    EXPECT_EQ(h.held_offer()->index, 2u);
    // The third row has no texture, so the offer carries no icon but is still held.
    EXPECT_EQ(h.held_offer()->icon, std::nullopt);
    // The same row again puts it back.
    ASSERT_TRUE(h.host.run("PickupMerchantItem(3)"));
    EXPECT_TRUE(h.cursor_empty());

    // Indices that name no row only clear the cursor.
    for (const char* index : {"0.5", "1e12", "0", "4", "0/0", "nil", ""}) {
        // The cursor is filled again in each round; otherwise the check for an empty cursor would
        // pass without the call doing anything. The previous round left it empty, so this picks
        // row 1 up and does not put it back.
        ASSERT_TRUE(h.host.run("PickupMerchantItem(1)"));
        ASSERT_TRUE(h.held_offer());
        // The empty string makes a call with no argument at all, and 0/0 passes NaN. Both must
        // behave like a row that does not exist and raise no error.
        ASSERT_TRUE(h.host.run(std::string("PickupMerchantItem(") + index + ")"));
        EXPECT_TRUE(h.cursor_empty()) << index;
    }
    EXPECT_EQ(h.answer("PickupMerchantItem({})"), "error: runtime error: bad argument #1 (number expected, got table)");
    // Putting a vendor offer back is not a sale, so none of the rounds above left a sell request.
    EXPECT_TRUE(h.host.take_merchant_cursor_sells().empty());
}

// First goes through the refusals one condition at a time, then through the ways into and out of
// repair mode.
TEST(MerchantApi, RepairCursorNeedsARepairingVendorAndNoWaitingSpell) {
    VendorHost h;
    ASSERT_TRUE(h.host.run("ShowRepairCursor()"));  // no vendor
    h.host.set_merchant(vendor(false));
    // RepairAllItems is tried here too, because this vendor does not repair; take_repair_all below
    // must then find no request.
    ASSERT_TRUE(h.host.run("ShowRepairCursor() RepairAllItems()"));
    h.host.set_merchant(vendor());
    h.host.set_spell_targeting(true);
    ASSERT_TRUE(h.host.run("ShowRepairCursor()"));
    EXPECT_EQ(h.answer("InRepairMode()"), "nil");
    EXPECT_FALSE(h.host.take_repair_all());
    // Covers all three refused calls at once: none of them wrote the cursor.
    EXPECT_EQ(h.take_write(), "none");

    h.host.set_spell_targeting(false);
    // Puts an offer on the cursor so that the emptiness check after ShowRepairCursor shows that
    // entering the mode drops it.
    ASSERT_TRUE(h.host.run("PickupMerchantItem(1)"));
    (void)h.take_events();
    ASSERT_TRUE(h.host.run("ShowRepairCursor()"));
    EXPECT_EQ(h.answer("InRepairMode()"), "1");
    EXPECT_TRUE(h.host.repair_mode());
    EXPECT_TRUE(h.cursor_empty());
    EXPECT_EQ(h.take_events(), (std::vector<std::string>{"CURSOR_UPDATE"}));
    EXPECT_EQ(h.take_write(), "default");

    // A new vendor snapshot keeps the mode; none ends it.
    h.host.set_merchant(vendor());
    EXPECT_EQ(h.answer("InRepairMode()"), "1");
    // Closing the vendor ends the mode, and it does not come back with the next vendor: the script
    // has to call ShowRepairCursor again.
    h.host.set_merchant(std::nullopt);
    EXPECT_EQ(h.answer("InRepairMode()"), "nil");
    h.host.set_merchant(vendor());
    ASSERT_TRUE(h.host.run("ShowRepairCursor() HideRepairCursor()"));
    EXPECT_FALSE(h.host.repair_mode());
    ASSERT_TRUE(h.host.run("ShowRepairCursor()"));
    // The host can end the mode without a script call, and the script's reader sees the change at
    // once.
    h.host.end_repair_mode();
    EXPECT_EQ(h.answer("InRepairMode()"), "nil");
    (void)h.take_write();
    // The mode has already ended and the earlier write has been drained, so any write found after
    // this would come from this call alone.
    ASSERT_TRUE(h.host.run("HideRepairCursor()"));  // the shape is not touched
    EXPECT_EQ(h.take_write(), "none");
}

TEST(MerchantApi, RequestFlagsAreHandedOverOnceAndOutliveNewSnapshots) {
    VendorHost h;
    merchant::RepairCosts costs;
    costs.equipped[16] = 90;
    h.host.set_repair_costs(costs);
    h.host.set_merchant(vendor());
    // Three requests of different kinds are raised while the vendor can repair, and none is taken
    // before the snapshot changes.
    ASSERT_TRUE(h.host.run("RepairAllItems() CloseMerchant() BuyMerchantItem(1)"));
    // The new vendor does not repair, yet the repair request already made must still be delivered
    // below. The stored costs must survive too.
    h.host.set_merchant(vendor(false));
    EXPECT_EQ(h.host.model_mut()->repair_costs, costs);
    EXPECT_TRUE(h.host.take_repair_all());
    // The second take is false because the first one cleared the flag; the close request works the
    // same way.
    EXPECT_FALSE(h.host.take_repair_all());
    EXPECT_TRUE(h.host.take_merchant_close());
    EXPECT_FALSE(h.host.take_merchant_close());
    EXPECT_EQ(h.host.take_merchant_buys().size(), 1u);
    // CloseMerchant does not need an open vendor.
    h.host.set_merchant(std::nullopt);
    // The extra argument must neither raise an error nor stop the request.
    ASSERT_TRUE(h.host.run("CloseMerchant('ignored')"));
    EXPECT_TRUE(h.host.take_merchant_close());
}

// Money equal to the price is enough: row 2 costs 100, so 100 writes shape 0 and 99 writes shape
// 1. An index without a row, or a waiting spell, writes nothing.
TEST(MerchantApi, BuyCursorsCompareTheRowsPriceWithThePlayersMoney) {
    struct Case {
        const char* call;
        uint64_t money;
        bool targeting;
        const char* write;
    };
    const Case cases[] = {
        {"ShowMerchantSellCursor(2)", 100, false, "0"},
        {"ShowMerchantSellCursor(2)", 99, false, "1"},
        {"ShowBuybackSellCursor(1)", 40, false, "0"},
        {"ShowBuybackSellCursor(1)", 39, false, "1"},
        {"ShowBuybackSellCursor(3)", 0, false, "none"},
        {"ShowMerchantSellCursor(0)", 0, false, "none"},
        {"ShowMerchantSellCursor(4)", 0, false, "none"},
        {"ShowMerchantSellCursor(2)", 100, true, "none"},
    };
    VendorHost h;
    // Without a vendor the call succeeds but leaves the cursor alone.
    ASSERT_TRUE(h.host.run("ShowMerchantSellCursor(1)"));
    EXPECT_EQ(h.take_write(), "none");
    h.host.set_merchant(vendor());
    for (const Case& c : cases) {
        // Money and targeting persist on the host, so both are set in every round to keep a case
        // from inheriting the one before.
        h.host.set_money(c.money);
        h.host.set_spell_targeting(c.targeting);
        ASSERT_TRUE(h.host.run(c.call)) << c.call;
        // Reading the write also drains it, so a "none" case cannot be answered by an earlier
        // case's write.
        EXPECT_EQ(h.take_write(), c.write) << c.call << " with " << c.money;
    }
}

}  // namespace
}  // namespace quarnel_ui::script
