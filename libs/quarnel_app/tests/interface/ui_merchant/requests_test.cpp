// The vendor requests of the interface: purchases by row, buybacks in the order of the sales,
// repairing everything against the purse, sales from the cursor, purchases dropped onto a slot and
// the local close, each checked against the open vendor and the player's fields.
#include "quarnel_app/interface/ui_merchant/requests.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/tests/interface/ui_merchant/merchant_app.hpp"
#include "quarnel_app/tests/interface/ui_merchant/repair_world.hpp"
#include "quarnel_ui/script/cursor/neighbours.hpp"
#include "quarnel_ui/script/model.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_merchant {
namespace requests_test {
namespace {

using namespace repair_world;
using quarnel_fixtures::log_lines_with;
using ui_unit::unit_app::only;
using Sent = std::vector<std::string>;

// Queues requests in the interface's model, by script call or by writing the model directly, and
// runs drain_merchant for one frame. The drain turns them into commands, which are read back as
// debug texts, or drops them; log lines tell the reasons apart. Nothing is sent while no vendor is
// open, and a request dropped that way is gone. The buyback list, the bag places and the repair
// prices all rest on the player's fields, so a test sets those up before the frame.
constexpr uint64_t kBag = 0x4000000000000010ull, kBankBag = 0x4000000000000011ull;
constexpr uint32_t kBread = 501, kWater = 502;

using merchant_app::row;

struct Vendor : RepairWorld {
    explicit Vendor(bool with_tables = true) : RepairWorld(with_tables) {
        app.add_systems(engine::Update, engine::system<&drain_merchant>("quarnel_app::ui_merchant::drain_merchant"));
    }
    // Gives the tests direct access to the request queues, for requests they make without a script
    // call.
    quarnel_ui::script::model::ModelMut model() { return vm().model_mut(); }
};

std::string buy(uint32_t entry, uint32_t count) {
    return fmt::format("BuyItem {{ vendor: {}, entry: {}, count: {} }}", kVendor, entry, count);
}

TEST(VendorRequests, APurchaseBuysTheRowsItemInBundlesOfAtMost255) {
    struct Case {
        const char* call;
        Sent sent;
        const char* logged;
    };
    // Rows count from 1, so 0 and 3 both miss a list of two. A count left out or given as 0 buys
    // one, and 300 is cut to 255.
    const std::vector<Case> cases = {
        {"BuyMerchantItem(1)", {buy(kBread, 1)}, "ui_merchant: buy row 1 (entry 501 ×1)"},
        {"BuyMerchantItem(2, 0)", {buy(kWater, 1)}, "ui_merchant: buy row 2 (entry 502 ×1)"},
        {"BuyMerchantItem(2, 300)", {buy(kWater, 255)}, "ui_merchant: buy row 2 (entry 502 ×255)"},
        {"BuyMerchantItem(0)", {}, "ui_merchant: BuyMerchantItem(0) out of range — ignored"},
        {"BuyMerchantItem(3)", {}, "ui_merchant: BuyMerchantItem(3) out of range — ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const quarnel_fixtures::DebugLines debug;
        Vendor t;
        // The purse is empty and the purchases still go out: buying is not checked against the
        // money here, unlike repairing.
        t.me(player(0));
        t.open({row(1, kBread), row(2, kWater)});
        t.run(c.call);
        t.frame();
        EXPECT_EQ(t.sent(), c.sent);
        EXPECT_EQ(log_lines_with(c.logged), 1u);
    }

    const quarnel_fixtures::DebugLines debug;
    Vendor t;
    t.me(player(0));
    t.run("BuyMerchantItem(1)");
    t.frame();
    EXPECT_EQ(log_lines_with("ui_merchant: "), 0u) << "no vendor: dropped without a word";
    // Row 1 now exists, so a purchase left in the queue would be sent in this frame.
    t.open({row(1, kBread)});
    t.frame();
    EXPECT_TRUE(t.sent().empty()) << "the dropped purchase does not wait for the next vendor";
}

// Six buyback slots, sold at these times: slot 4 without a time, slots 1 and 5 at the same time;
// slot 2 has no price and slot 3 no item, so neither is listed.
Pairs with_buybacks(Pairs p) {
    // The entries read slot, item GUID, price and time of sale. Slot 2 fails on its price of 0 and
    // slot 3 on its GUID of 0, although both have times that would sort them ahead of slot 1.
    const Pairs sold = merchant_app::buyback_pairs({{0, 0x4000000000000100ull, 10, 300},
                                                    {1, 0x4000000000000101ull, 20, 100},
                                                    {2, 0x4000000000000102ull, 0, 50},
                                                    {3, 0, 30, 60},
                                                    {4, 0x4000000000000104ull, 40, {}},
                                                    {5, 0x4000000000000105ull, 50, 100}});
    p.insert(p.end(), sold.begin(), sold.end());
    return p;
}

TEST(VendorRequests, ABuybackIndexCountsTheListedSlotsInTheOrderOfTheirSales) {
    const quarnel_fixtures::DebugLines debug;
    Vendor t;
    t.me(with_buybacks(player(0)));
    t.open();
    // The absolute slot is 69 plus the buyback slot. Sorted by time the list is 4, 1, 5, 0, so
    // indexes 1 to 4 give 73, 70, 74 and 69. Index 1 gives 73 twice because sending a buyback does
    // not shorten the list. Index 5 is past the four listed slots, though the player has six.
    t.run("BuybackItem(1) BuybackItem(1) BuybackItem(2) BuybackItem(3) BuybackItem(4) BuybackItem(5) BuybackItem(0)");
    t.frame();
    const auto back = [](uint32_t slot) { return fmt::format("BuybackItem {{ vendor: {}, slot: {} }}", kVendor, slot); };
    EXPECT_EQ(t.sent(), (Sent{back(73), back(73), back(70), back(74), back(69)}))
        << "slot 4 (no time) first, then slots 1 and 5 in slot order, then slot 0";
    EXPECT_EQ(log_lines_with("ui_merchant: buyback list index 1 → absolute slot 73"), 2u);
    EXPECT_EQ(log_lines_with("ui_merchant: BuybackItem(5) out of range — ignored"), 1u);
    EXPECT_EQ(log_lines_with("ui_merchant: BuybackItem(0) out of range — ignored"), 1u);

    t.w.res_mut<MerchantOpen>()->close();
    t.run("BuybackItem(1)");
    t.frame();
    EXPECT_TRUE(t.sent().empty()) << "no vendor open";
}

// The sword worn in slot 16 and the vest in slot 5 cost 100 and 200 to repair; a second damaged sword
// in the backpack is not part of repairing everything.
Vendor& wearing_damaged(Vendor& t, uint32_t money) {
    // Worn slots count from 1 and their fields from 0, hence index 15 for slot 16 and index 4 for
    // slot 5.
    Pairs p = player(money);
    put_guid(p, uint16_t(kInventory + 2 * 15), kSword);
    put_guid(p, uint16_t(kInventory + 2 * 4), kVest);
    put_guid(p, kPack, kSpare);
    t.me(p);
    t.put(item(kSword, kSwordEntry, 40, 50));
    t.put(item(kVest, kVestEntry, 55, 60));
    // The spare lost all 50 points, which is 500 to repair. Counting it would raise the total from
    // 300 to 800, and a purse of 300 would then be refused.
    t.put(item(kSpare, kSwordEntry, 0, 50));
    t.learn(kSwordEntry, sword());
    t.learn(kVestEntry, vest());
    return t;
}

TEST(VendorRequests, RepairingEverythingAsksThePurseForTheWornItems) {
    // One command with item GUID 0 stands for all the items, so no item is named.
    const std::string repair_all = fmt::format("RepairItem {{ vendor: {}, item_guid: 0 }}", kVendor);
    struct Case {
        const char* what;
        bool tables;
        bool vendor_in_view;
        int32_t standing;
        uint32_t money;
        bool sent;
        const char* logged;
    };
    // Worn items cost 100 + 200 = 300, or 90 + 180 = 270 for an honoured player. With the vendor
    // out of view, 299 would cover the discounted price, so the refusal shows that the full one
    // was used. Without tables the price is 0 and an empty purse will do.
    const std::vector<Case> cases = {
        {"exactly the price", true, true, 0, 300, true, "ui_merchant: repair all"},
        {"a copper short", true, true, 0, 299, false, "ui_merchant: repair of 300 copper refused with 299 in the purse"},
        {"honoured: a tenth off", true, true, 9000, 270, true, "ui_merchant: repair all"},
        {"the vendor not in view: no discount", true, false, 9000, 299, false,
         "ui_merchant: repair of 300 copper refused with 299 in the purse"},
        {"no repair tables: free", false, true, 0, 0, true, "ui_merchant: repair all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const quarnel_fixtures::DebugLines debug;
        Vendor t(c.tables);
        wearing_damaged(t, c.money);
        t.standing(c.standing);
        if (c.vendor_in_view) t.spawn(kVendor, vendor(0, kRepairerNpc));
        t.open();
        t.model()->repair_all = true;
        // The error event has to be taken from this frame's result; the command is read from the
        // channel afterwards.
        EXPECT_EQ(only(t.frame(), {"UI_ERROR_MESSAGE"}),
                  c.sent ? Sent{} : Sent{"UI_ERROR_MESSAGE You don't have enough money."});
        EXPECT_EQ(t.sent(), c.sent ? Sent{repair_all} : Sent{});
        EXPECT_EQ(log_lines_with(c.logged), 1u);
    }

    Vendor t;
    // 1000 would pay for everything, so it is the closed window that stops the repair.
    wearing_damaged(t, 1000);
    t.model()->repair_all = true;
    t.frame();
    EXPECT_TRUE(t.sent().empty()) << "no vendor open";
    EXPECT_FALSE(t.model()->repair_all) << "the request is taken all the same";
}

TEST(VendorRequests, ASaleFromTheCursorSellsWhateverLiesAtTheNamedPlace) {
    const auto sell = [](uint64_t item) {
        return fmt::format("SellItem {{ vendor: {}, item_guid: {}, count: 0 }}", kVendor, item);
    };
    struct Case {
        int64_t container;
        uint32_t slot;
        Sent sent;
        const char* logged;
    };
    // Container 0 is the backpack and -100 the worn items. Slot 0 of the backpack is read as its
    // first slot, so it sells the same item as slot 1. Cut to eight bits, 257 would become 1 and
    // sell the spare by mistake.
    const std::vector<Case> cases = {
        {0, 1, {sell(kSpare)}, "ui_merchant: cursor sell bag 0 slot 1 (item 0x4000000000000003)"},
        {0, 0, {sell(kSpare)}, "ui_merchant: cursor sell bag 0 slot 0 (item 0x4000000000000003)"},
        {-100, 16, {sell(kSword)}, "ui_merchant: cursor sell bag -100 slot 16 (item 0x4000000000000001)"},
        {0, 2, {}, "ui_merchant: cursor sell on an empty slot (0, 2) — ignored"},
        // 257 does not wrap onto the first slot.
        {0, 257, {}, "ui_merchant: cursor sell on an empty slot (0, 257) — ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("({}, {})", c.container, c.slot));
        const quarnel_fixtures::DebugLines debug;
        Vendor t;
        wearing_damaged(t, 0);
        t.open();
        // The queue holds a place and not an item: the item is looked up when the request is
        // drained, and an empty place sends nothing.
        t.model()->merchant_cursor_sells.emplace_back(c.container, c.slot);
        t.frame();
        EXPECT_EQ(t.sent(), c.sent);
        EXPECT_EQ(log_lines_with(c.logged), 1u);
    }

    const quarnel_fixtures::DebugLines debug;
    Vendor t;
    wearing_damaged(t, 0);
    // The spare does lie at this place, so the missing vendor is the one reason for dropping the
    // sale.
    t.model()->merchant_cursor_sells.emplace_back(0, 1);
    t.frame();
    EXPECT_TRUE(t.sent().empty());
    EXPECT_EQ(log_lines_with("ui_merchant: "), 0u) << "no vendor: dropped without a word";
}

TEST(VendorRequests, APurchaseDroppedOntoASlotNamesTheBagAndTheSlotInIt) {
    struct Case {
        int64_t container;
        uint32_t slot;
        std::optional<std::pair<uint64_t, uint32_t>> target;  // bag GUID, slot in it; none: dropped
        const char* logged;
    };
    const char* kUnaddressable = "ui_merchant: slot buy to an unaddressable slot";
    // Places outside bags are sent as the player's own GUID with a slot counted from 0. Worn slots
    // shift by one (23 gives 22), the backpack starts at 23 (16 gives 38), container -1 at 39 (24
    // gives 62) and -2 at 81 (16 gives 96). Places in a bag use that bag's GUID and the slot less
    // one, with 36 as the last slot. Numbers in a gap, such as worn slot 24, are refused and not
    // passed on.
    const std::vector<Case> cases = {
        {-100, 1, {{kMe, 0}}, nullptr},       {-100, 23, {{kMe, 22}}, nullptr},
        {-100, 24, {}, kUnaddressable},       {-100, 64, {{kMe, 63}}, nullptr},
        {-100, 69, {{kMe, 68}}, nullptr},     {-100, 70, {}, kUnaddressable},
        {0, 1, {{kMe, 23}}, nullptr},         {0, 16, {{kMe, 38}}, nullptr},
        {0, 17, {}, kUnaddressable},          {0, 0, {}, kUnaddressable},
        {-1, 24, {{kMe, 62}}, nullptr},       {-2, 16, {{kMe, 96}}, nullptr},
        {2, 5, {{kBag, 4}}, nullptr},         {2, 37, {}, kUnaddressable},
        {5, 36, {{kBankBag, 35}}, nullptr},   {3, 1, {}, "ui_merchant: slot buy into an absent bag 3 — ignored"},
        {11, 1, {}, kUnaddressable},          {-3, 1, {}, kUnaddressable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("({}, {})", c.container, c.slot));
        const quarnel_fixtures::DebugLines debug;
        Vendor t;
        Pairs p = player(0);
        // Inventory index 20 holds bag 2, and the first bank bag field holds bag 5. No bag objects
        // are put into the world: the GUIDs in the player's fields are enough to address them. Bag
        // 3 has no GUID, which gives it a message of its own.
        put_guid(p, uint16_t(kInventory + 2 * 20), kBag);
        put_guid(p, kBankBags, kBankBag);
        t.me(p);
        t.open();
        // The vendor was opened with no rows, so the entry is sent as it was queued, without a
        // look at the list.
        t.model()->cursor_world->merchant_slot_buys.emplace_back(c.container, c.slot, kBread);
        t.frame();
        if (c.target) {
            EXPECT_EQ(t.sent(), Sent{fmt::format("BuyItemInSlot {{ vendor: {}, entry: {}, bag_guid: {}, bag_slot: {}, "
                                                 "count: 1 }}",
                                                 kVendor, kBread, c.target->first, c.target->second)});
            // The log shows the GUID in hexadecimal, the command in decimal.
            EXPECT_EQ(log_lines_with(fmt::format("ui_merchant: slot buy entry 501 → bag {:#x} slot {} (lua {}, {})",
                                                 c.target->first, c.target->second, c.container, c.slot)),
                      1u);
        } else {
            EXPECT_TRUE(t.sent().empty());
            EXPECT_EQ(log_lines_with(c.logged), 1u);
        }
    }

    const quarnel_fixtures::DebugLines debug;
    Vendor t;
    // No player was spawned. Backpack slot 1 is a good place in the cases above, but its target
    // needs the player's GUID.
    t.open();
    t.model()->cursor_world->merchant_slot_buys.emplace_back(0, 1, kBread);
    t.frame();
    EXPECT_TRUE(t.sent().empty());
    EXPECT_EQ(log_lines_with("ui_merchant: slot buy to an unaddressable slot (0, 1) — ignored"), 1u)
        << "without the player's fields no place can be named";
}

TEST(VendorRequests, ClosingEmptiesTheWindowHereAndSendsNothing) {
    const quarnel_fixtures::DebugLines debug;
    Vendor t;
    t.me(player(0));
    t.open({row(1, kBread)});
    // Both requests are drained in the same frame. The close has to come last, because a purchase
    // handled after it would find no vendor and be dropped.
    t.run("BuyMerchantItem(1) CloseMerchant()");
    t.frame();
    EXPECT_EQ(t.sent(), Sent{buy(kBread, 1)}) << "the purchase queued before the close still goes out";
    EXPECT_FALSE(t.w.res<MerchantOpen>()->vendor);
    EXPECT_TRUE(t.w.res<MerchantOpen>()->items.empty());
    EXPECT_EQ(log_lines_with("ui_merchant: client-side close (no packet)"), 1u);

    // Closing again does no harm and is logged again. The log count runs on from the first close,
    // hence 2.
    t.run("CloseMerchant()");
    t.frame();
    EXPECT_EQ(log_lines_with("ui_merchant: client-side close (no packet)"), 2u) << "closing a closed window";
    EXPECT_FALSE(t.w.res<MerchantOpen>()->vendor);
    EXPECT_TRUE(t.sent().empty());
}

}  // namespace
}  // namespace requests_test
}  // namespace quarnel_app::ui_merchant
