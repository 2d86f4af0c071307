// The auction feed over a real interpreter: the house's events as it opens, refreshes and closes,
// pushes only on a difference, lines that wait for their item, the sell slot after a post, the
// browse permission on the engine clock, and a reloaded interface told everything again.
#include "quarnel_app/tests/interface/ui_auction/auction_app.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_ui/script/cursor/payload.hpp"

namespace interface_ui_auction_feed_test_file {

namespace {

using namespace auction_test;
using quarnel_app::ui_auction::kBrowseList;

TEST(AuctionFeed, OpeningRefreshingAndClosingFireEachEventOnce) {
    AuctionApp a;
    EXPECT_TRUE(a.run_feed().empty());  // closed and never open: nothing
    a.hello();
    EXPECT_EQ(a.run_feed(), (std::vector<std::string>{"AUCTION_HOUSE_SHOW"}));
    EXPECT_TRUE(a.run_feed().empty());

    a.list(K::AuctionListResult, {auction(1), auction(2)}, 2);
    EXPECT_EQ(a.run_feed(), (std::vector<std::string>{"AUCTION_ITEM_LIST_UPDATE"}));
    ASSERT_TRUE(a.model()->auction);
    EXPECT_EQ(a.model()->auction->lists[kBrowseList].rows.size(), 2u);

    // An identical result still tells the interface, but the pushed copy is not replaced.
    a.model()->auction->deposit_percent = 99;
    a.list(K::AuctionListResult, {auction(1), auction(2)}, 2);
    EXPECT_EQ(a.run_feed(), (std::vector<std::string>{"AUCTION_ITEM_LIST_UPDATE"}));
    EXPECT_EQ(a.model()->auction->deposit_percent, 99u);
    a.model()->auction->deposit_percent = 0;

    // A second greeting announces the house again; both owner and bidder lists report in order.
    a.hello();
    a.list(K::AuctionOwnerListResult, {auction(3)}, 1);
    a.list(K::AuctionBidderListResult, {auction(4)}, 1);
    EXPECT_EQ(a.run_feed(), (std::vector<std::string>{"AUCTION_HOUSE_SHOW", "AUCTION_BIDDER_LIST_UPDATE",
                                                      "AUCTION_OWNED_LIST_UPDATE"}));

    a.model()->auction_sell_item = quarnel_ui::script::cursor::CursorItem{};
    EXPECT_EQ(a.run_feed(), (std::vector<std::string>{"NEW_AUCTION_UPDATE"}));
    a.house().clear();
    EXPECT_EQ(a.run_feed(), (std::vector<std::string>{"AUCTION_HOUSE_CLOSED", "NEW_AUCTION_UPDATE"}));
    EXPECT_FALSE(a.model()->auction);
    EXPECT_FALSE(a.model()->auction_sell_item);
    EXPECT_TRUE(a.run_feed().empty());
}

TEST(AuctionFeed, ASortClickChangesTheListWithoutAServerResult) {
    AuctionApp a;
    a.hello();
    a.list(K::AuctionListResult, {auction(1, kBoots, 50), auction(2, kBoots, 900)}, 2);
    (void)a.run_feed();
    a.house().lists[kBrowseList].sort.click("buyout");
    EXPECT_EQ(a.run_feed(), (std::vector<std::string>{"AUCTION_ITEM_LIST_UPDATE"}));
    const auto& pushed = a.model()->auction->lists[kBrowseList];
    ASSERT_EQ(pushed.sorts.size(), 1u);
    EXPECT_EQ(pushed.sorts[0].key, "buyout");
    EXPECT_EQ(pushed.rows[0].auction_id, 2u);  // the highest buyout first
    EXPECT_EQ(pushed.total, 2u);
    EXPECT_EQ(a.model()->auction->deposit_percent, 0u);  // no house table
}

TEST(AuctionFeed, ALineNamingAnUnknownItemWaitsForItsTemplateBehindLaterLines) {
    AuctionApp a;
    a.run(R"(ERR_AUCTION_SOLD_S = "Sold: %s"; ERR_AUCTION_STARTED = "Auction created.")");
    a.hello();
    (void)a.run_feed();
    a.send(K::AuctionOwnerNotification, amsg::AuctionOwnerNotification{1, 500, 0, 0, kBoots, 0});
    EXPECT_TRUE(a.run_feed().empty());
    EXPECT_TRUE(a.shown_lines().empty());
    EXPECT_EQ(a.sent_kinds(), (std::vector<qnet::ClientCommandKind>{qnet::ClientCommandKind::ItemQuery}));
    a.send(K::AuctionCommandResult, amsg::AuctionCommandResult{2, 0, 0});
    (void)a.w.run_system(a.feed);
    EXPECT_EQ(a.shown_lines(), (std::vector<std::string>{"Auction created."}));  // the plain line goes first
    EXPECT_TRUE(a.sent_kinds().empty());                                         // asked once only

    a.items().insert_template(kBoots, item_named("Leather Boots"));
    (void)a.w.run_system(a.feed);
    EXPECT_EQ(a.shown_lines(), (std::vector<std::string>{"Sold: Leather Boots"}));
    EXPECT_TRUE(a.house().lines.empty());

    // An item the server does not know can never fill its line; one the interface has no text for
    // is dropped too.
    a.send(K::AuctionOwnerNotification, amsg::AuctionOwnerNotification{1, 500, 0, 0, 2499, 0});
    a.send(K::AuctionOwnerNotification, amsg::AuctionOwnerNotification{1, 0, 0, 0, kBoots, 0});  // expired
    a.items().insert_template(2499, std::nullopt);
    (void)a.w.run_system(a.feed);
    EXPECT_TRUE(a.shown_lines().empty());
    EXPECT_TRUE(a.house().lines.empty());
}

TEST(AuctionFeed, APostEmptiesTheSellSlotAndTheSlotChangeIsAnnounced) {
    AuctionApp a;
    a.hello();
    a.model()->auction_sell_item = quarnel_ui::script::cursor::CursorItem{};
    EXPECT_EQ(a.run_feed(), (std::vector<std::string>{"AUCTION_HOUSE_SHOW", "NEW_AUCTION_UPDATE"}));
    a.send(K::AuctionCommandResult, amsg::AuctionCommandResult{9, 0, 0});
    EXPECT_EQ(a.run_feed(), (std::vector<std::string>{"NEW_AUCTION_UPDATE"}));
    EXPECT_FALSE(a.model()->auction_sell_item);
    EXPECT_TRUE(a.run_feed().empty());
}

TEST(AuctionFeed, BrowsingIsAllowedAgainOnTheFrameTheThrottleEnds) {
    AuctionApp a;
    a.hello();
    a.at(1.0);
    (void)a.run_feed();
    EXPECT_TRUE(a.model()->auction_can_query);
    a.house().next_query_at = 6.0;
    const struct {
        double at;
        bool allowed;
    } frames[] = {{1.0, false}, {5.999, false}, {6.0, true}, {7.0, true}};
    for (const auto& f : frames) {
        a.at(f.at);
        (void)a.run_feed();
        EXPECT_EQ(a.model()->auction_can_query, f.allowed) << f.at;
    }
}

// An interface that answers a list by asking CanSendAuctionQuery must hear the throttle the query
// started, even when the answer is fed in the frame right after the query went out.
TEST(AuctionFeed, AListEventFindsTheThrottleOfTheQueryAlreadyInForce) {
    AuctionApp a;
    a.run(R"(local f = CreateFrame("Frame"); f:RegisterEvent("AUCTION_ITEM_LIST_UPDATE");
             f:SetScript("OnEvent", function() HeardCanQuery = CanSendAuctionQuery() and "yes" or "no" end))");
    a.hello();
    a.at(1.0);
    (void)a.run_feed();
    EXPECT_TRUE(a.model()->auction_can_query);
    a.house().next_query_at = 6.0;  // a browse query went out at 1 s
    a.list(K::AuctionListResult, {auction(1)}, 1);
    a.at(1.05);
    EXPECT_EQ(a.run_feed(), (std::vector<std::string>{"AUCTION_ITEM_LIST_UPDATE"}));
    EXPECT_EQ(a.vm().eval_string("return HeardCanQuery").value_or("(error)"), "no");
}

TEST(AuctionFeed, AReloadedInterfaceIsToldTheOpenHouseAgain) {
    AuctionApp a;
    a.hello();
    a.list(K::AuctionListResult, {auction(1)}, 1);
    (void)a.run_feed();
    a.house().next_query_at = 100.0;
    (void)a.run_feed();
    a.install();
    EXPECT_EQ(a.run_feed(), (std::vector<std::string>{"AUCTION_HOUSE_SHOW"}));
    ASSERT_TRUE(a.model()->auction);
    EXPECT_EQ(a.model()->auction->lists[kBrowseList].rows.size(), 1u);
    EXPECT_FALSE(a.model()->auction_can_query);
}

}  // namespace

namespace {

using namespace auction_test;

// The house stays shown: the new auctioneer is announced like a second greeting, the sell slot keeps
// its item, and a close handler never hears of a closing.
TEST(AuctionFeed, AnotherAuctioneerIsAnnouncedWithoutClosingTheShownHouse) {
    AuctionApp a;
    a.hello();
    a.list(K::AuctionListResult, {auction(1)}, 1);
    a.model()->auction_sell_item = quarnel_ui::script::cursor::CursorItem{};
    (void)a.run_feed();
    a.run(R"(
        local f = CreateFrame("Frame")
        f:RegisterEvent("AUCTION_HOUSE_CLOSED")
        f:SetScript("OnEvent", function() CloseAuctionHouse() end)
    )");
    a.hello(kAuctioneer + 1);
    EXPECT_EQ(a.run_feed(), (std::vector<std::string>{"AUCTION_HOUSE_SHOW", "AUCTION_ITEM_LIST_UPDATE"}));
    EXPECT_TRUE(a.model()->auction_sell_item) << "the item stays in the sell slot";
    EXPECT_TRUE(a.run_drain().empty());
    EXPECT_EQ(a.house().npc, kAuctioneer + 1);
    EXPECT_TRUE(a.run_feed().empty());
}

}  // namespace
}  // namespace interface_ui_auction_feed_test_file
