// The acting half of the auction functions through a full host: bids and cancels that keep the
// auction their row showed, new auctions, the deposit, and the exchanges of the sell slot with the
// cursor.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script/auction/state.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/tests/market_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using auction::AuctionBid;
using auction::AuctionCancel;
using auction::AuctionItemRow;
using auction::AuctionStart;
using auction::AuctionState;

AuctionState house_selling(std::vector<uint32_t> browse, std::vector<uint32_t> owned, uint32_t deposit_percent = 0) {
    AuctionState house;
    for (const uint32_t id : browse) house.lists[0].rows.push_back(AuctionItemRow{.auction_id = id});
    for (const uint32_t id : owned) house.lists[2].rows.push_back(AuctionItemRow{.auction_id = id});
    house.deposit_percent = deposit_percent;
    return house;
}

TEST(AuctionSelling, BidsAndCancelsKeepTheAuctionTheirRowShowed) {
    MarketHost t;
    t.host.set_auction(house_selling({7001, 7002, 7003}, {8001, 8002}));
    ASSERT_TRUE(t.host.run("PlaceAuctionBid('list', 1, 450) PlaceAuctionBid('bidder', 1, 5) "
                           "PlaceAuctionBid('list', 99, 100) PlaceAuctionBid('List', 1, 450) PlaceAuctionBid('owner', 2, 0) "
                           "PlaceAuctionBid('list', 2^32 - 1, 1) CancelAuction(2) CancelAuction(3) CancelAuction(2)"));
    // The game side re-sorts before it takes the requests: each still names the auction it was for.
    t.host.set_auction(house_selling({7003, 7002, 7001}, {8002, 8001}));
    EXPECT_EQ(t.host.take_auction_bids(), (std::vector<AuctionBid>{{0, 1, 450, 7001},
                                                                   {1, 1, 5, 0},
                                                                   {0, 99, 100, 0},
                                                                   {2, 2, 0, 8002},
                                                                   {0, 4294967295u, 1, 0}}));
    EXPECT_EQ(t.host.take_auction_cancels(), (std::vector<AuctionCancel>{{2, 8002}, {3, 0}, {2, 8002}}));
    EXPECT_TRUE(t.host.take_auction_bids().empty());
    EXPECT_TRUE(t.host.take_auction_cancels().empty());

    // Without a house the requests are still queued, naming no auction.
    t.host.set_auction(std::nullopt);
    ASSERT_TRUE(t.host.run("PlaceAuctionBid('list', 1, 10) CancelAuction(1)"));
    EXPECT_EQ(t.host.take_auction_bids(), (std::vector<AuctionBid>{{0, 1, 10, 0}}));
    EXPECT_EQ(t.host.take_auction_cancels(), (std::vector<AuctionCancel>{{1, 0}}));

    for (const char* call : {"PlaceAuctionBid('list', 1)", "PlaceAuctionBid('list', 1, -1)", "PlaceAuctionBid('list', 1, 2^32)",
                             "PlaceAuctionBid('list', 2^32, 1)", "PlaceAuctionBid('list', 2^40, 1)", "CancelAuction(2^32)",
                             "PlaceAuctionBid(nil, 1, 1)", "CancelAuction()", "StartAuction(1, 2)", "StartAuction(1, 2, 'x')",
                             "CalculateAuctionDeposit(-120)"})
        EXPECT_NE(t.answer(call).find("bad argument #"), std::string::npos) << call;
    EXPECT_TRUE(t.host.take_auction_bids().empty());
    EXPECT_TRUE(t.host.take_auction_cancels().empty());
}

TEST(AuctionSelling, StartAndCloseAreSingleSlots) {
    MarketHost t;
    ASSERT_TRUE(t.host.run("StartAuction(100, 500, 480) StartAuction(200, 0, 1440) CloseAuctionHouse() CloseAuctionHouse()"));
    EXPECT_EQ(t.host.take_auction_start(), (AuctionStart{200, 0, 1440}));
    EXPECT_EQ(t.host.take_auction_start(), std::nullopt);
    EXPECT_TRUE(t.host.take_auction_close());
    EXPECT_FALSE(t.host.take_auction_close());
}

// A host whose sell slot holds a split stack of 4 of item 300 (vendor price 250 each) from bag 1,
// slot 2, at an auction house with a deposit rate of 15 %.
struct SellHost : MarketHost {
    SellHost(uint32_t sell_price = 250, uint32_t deposit_percent = 15, uint32_t count = 4) {
        item_stats::ItemTemplateView view{};
        view.sell_price = sell_price;
        host.set_item_template(300, view);
        host.set_auction(house_selling({}, {}, deposit_percent));
        cursor::CursorItem ore = item_at(1, 2, 300);
        ore.icon = "Icons\\Ore";
        ore.link = "|cff9d9d9d|Hitem:300|h[Ore]|h|r";
        ore.split = count;
        ore.quality = 0;
        hold(cursor::payload::Item{ore});
        EXPECT_TRUE(host.run("ClickAuctionSellItemButton()").has_value());
        take_events();
    }
};

TEST(AuctionSelling, DepositsByDuration) {
    struct Case {
        uint32_t sell_price;
        uint32_t rate;
        uint32_t count;
        const char* minutes;
        const char* want;
    } cases[] = {
        {250, 15, 4, "119", "0"},  // less than one two-hour period
        {250, 15, 4, "120", "150"},
        {250, 15, 4, "239", "150"},
        {250, 15, 4, "480", "600"},
        {250, 15, 4, "1440", "1800"},
        {250, 0, 4, "1440", "0"},
        {0, 15, 4, "1440", "0"},
        {3, 15, 1, "1440", "0"},  // 15 % of 3 copper rounds down to nothing per period
        // The stack's price saturates at 4294967295, and so does the deposit.
        {2'147'483'648u, 100, 4, "120", "4294967295"},
        {2'147'483'648u, 10, 4, "1440", "4294967295"},
        {1'000'000u, 4'294'967'295u, 1, "4294967295", "4294967295"},  // the product overflows 64 bits
        {1000, 15, 4, "1440.0", "7200"},
        {1000, 15, 4, "1440.9", "error: runtime error: bad argument #1 (number has no integer representation)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sell_price) + " x" + std::to_string(c.count) + " at " + std::to_string(c.rate) + "%");
        SellHost t(c.sell_price, c.rate, c.count);
        EXPECT_EQ(t.answer(std::string("CalculateAuctionDeposit(") + c.minutes + ")"), c.want) << c.minutes;
        EXPECT_EQ(t.answer("GetAuctionHouseDepositRate()"), std::to_string(c.rate));
    }
    SellHost saturated(2'147'483'648u, 100, 4);
    EXPECT_EQ(saturated.answer("GetAuctionSellItemInfo()"), "Ore,Icons\\Ore,4,0,1,4294967295");

    // With an empty slot, or without a house, every duration gives nothing.
    SellHost t;
    t.host.clear_auction_sell_item();
    EXPECT_EQ(t.answer("CalculateAuctionDeposit(1440)"), "0");
    SellHost closed;
    closed.host.set_auction(std::nullopt);
    EXPECT_EQ(closed.answer("CalculateAuctionDeposit(1440)"), "0");
    EXPECT_EQ(closed.answer("GetAuctionHouseDepositRate()"), "0");
}

TEST(AuctionSelling, SellSlotSwapsWithTheCursor) {
    MarketHost t;
    // Empty cursor, empty slot: nothing, not even an event.
    ASSERT_TRUE(t.host.run("ClickAuctionSellItemButton()"));
    EXPECT_TRUE(t.take_events().empty());
    EXPECT_EQ(t.answer("GetAuctionSellItemInfo()"), "nil,nil,1,-1,nil,0");
    EXPECT_EQ(t.host.auction_sell_item(), std::nullopt);

    // Item A goes into the slot; its bag slot is locked.
    cursor::CursorItem a = MarketHost::item_at(0, 2, 41);
    a.icon = "Icons\\A";
    a.link = "[Item A]";
    a.quality = 2;
    t.hold(cursor::payload::Item{a});
    ASSERT_TRUE(t.host.run("ClickAuctionSellItemButton()"));
    EXPECT_TRUE(t.cursor_empty());
    EXPECT_EQ(t.take_events(), (std::vector<std::string>{"CURSOR_UPDATE", "ITEM_LOCK_CHANGED(0,2)"}));
    EXPECT_EQ(t.host.auction_sell_item(), (std::pair<int64_t, uint32_t>{0, 2}));
    EXPECT_EQ(t.answer("GetAuctionSellItemInfo()"), "Item A,Icons\\A,1,2,1,0");

    // Item B over A: B takes the slot, A is released without an event, the cursor stays empty.
    cursor::CursorItem b = MarketHost::item_at(4, 9, 42);
    b.split = 3;
    t.hold(cursor::payload::Item{b});
    ASSERT_TRUE(t.host.run("ClickAuctionSellItemButton()"));
    EXPECT_TRUE(t.cursor_empty());
    EXPECT_EQ(t.take_events(), (std::vector<std::string>{"CURSOR_UPDATE", "ITEM_LOCK_CHANGED(4,9)"}));
    EXPECT_EQ(t.answer("GetAuctionSellItemInfo()"), "nil,nil,3,-1,1,0");  // no link: no name

    // Money or a spell on the cursor: nothing moves.
    cursor::payload::Spell spell;
    spell.spell_id = 133;
    for (const cursor::CursorPayload& other : {cursor::CursorPayload{cursor::payload::Money{50}}, cursor::CursorPayload{spell}}) {
        t.hold(other);
        ASSERT_TRUE(t.host.run("ClickAuctionSellItemButton()"));
        EXPECT_EQ(t.host.model_mut()->cursor->payload, other);
        EXPECT_EQ(t.host.auction_sell_item(), (std::pair<int64_t, uint32_t>{4, 9}));
        EXPECT_TRUE(t.take_events().empty());
    }

    // An empty cursor takes B back; its bag slot is unlocked.
    t.host.model_mut()->cursor->payload.reset();
    ASSERT_TRUE(t.host.run("ClickAuctionSellItemButton()"));
    ASSERT_TRUE(t.host.cursor_item().has_value());
    EXPECT_EQ(t.host.cursor_item()->item_id, 42u);
    EXPECT_EQ(t.host.cursor_item()->split, 3u);
    EXPECT_EQ(t.take_events(),
              (std::vector<std::string>{"CURSOR_UPDATE", "ACTIONBAR_SHOWGRID", "ITEM_LOCK_CHANGED(4,9)"}));
    EXPECT_EQ(t.host.auction_sell_item(), std::nullopt);

    // The game side empties the slot without events.
    ASSERT_TRUE(t.host.run("ClickAuctionSellItemButton()"));
    t.take_events();
    t.host.clear_auction_sell_item();
    EXPECT_EQ(t.host.auction_sell_item(), std::nullopt);
    EXPECT_TRUE(t.take_events().empty());
}

}  // namespace
}  // namespace quarnel_ui::script::testing
