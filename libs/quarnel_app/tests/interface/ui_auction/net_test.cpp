// The server's auction events stored into the house: command results by action and error code with
// their lines and refreshes, the sale, out-bid and removal notices, list results of a closed house,
// repeated bidder entries and the session's end.
#include "quarnel_app/tests/interface/ui_auction/auction_app.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

namespace interface_ui_auction_net_test_file {

namespace {

using namespace auction_test;
using quarnel_app::ui_auction::AuctionMessage;
using quarnel_app::ui_auction::kBidderList;
using quarnel_app::ui_auction::kBrowseList;
using quarnel_app::ui_auction::kOwnerList;

// Exchanging with an empty vector clears the house's queue, so each call returns just the lines
// queued since the previous one and a later check in the same test starts from nothing.
std::vector<AuctionMessage> take_lines(AuctionApp& a) { return std::exchange(a.house().lines, {}); }

// Each row sends one result to a fresh house and checks all the outcomes, the false ones included,
// so a flag raised by mistake fails as surely as a missing one.
TEST(AuctionNet, CommandResultsQueueTheirLineAndRaiseRefreshesOnlyForListsShown) {
    struct Case {
        uint32_t action, error;
        bool lists_shown;
        std::string_view line;  // empty: none
        bool posted, owner_refresh, bidder_refresh;
    };
    // Error 0 picks the line by action; otherwise the error code does. Being posted does not
    // depend on a list being shown, but a refresh does: action 0 with error 0 sets posted in both
    // of its rows and owner_refresh in the first alone. Action 2 with error 5 has no line, yet
    // still asks for the bids again.
    const Case cases[] = {
        {0, 0, true, "ERR_AUCTION_STARTED", true, true, false},
        {0, 0, false, "ERR_AUCTION_STARTED", true, false, false},
        {1, 0, true, "ERR_AUCTION_REMOVED", false, true, false},
        {2, 0, true, "ERR_AUCTION_BID_PLACED", false, false, true},
        {2, 0, false, "ERR_AUCTION_BID_PLACED", false, false, false},
        {9, 0, true, "", false, false, false},
        {2, 3, true, "ERR_NOT_ENOUGH_MONEY", false, false, false},
        {2, 5, true, "", false, false, true},
        {2, 5, false, "", false, false, false},
        {2, 7, true, "ERR_AUCTION_BID_INCREMENT", false, false, false},
        {2, 10, true, "ERR_AUCTION_BID_OWN", false, false, false},
        {0, 1, true, "ERR_AUCTION_DATABASE_ERROR", false, false, false},
        {0, 8, true, "ERR_AUCTION_DATABASE_ERROR", false, false, false},
        {2, 11, true, "ERR_AUCTION_DATABASE_ERROR", false, false, false},
    };
    for (const Case& c : cases) {
        // A new app for every row keeps flags and lines of one case from leaking into the next.
        AuctionApp a;
        a.hello();
        if (c.lists_shown) {
            // An empty result is enough to count a list as shown; what matters is that an answer
            // arrived, not that it had entries.
            a.list(K::AuctionOwnerListResult, {}, 0);
            a.list(K::AuctionBidderListResult, {}, 0);
        }
        a.send(K::AuctionCommandResult, amsg::AuctionCommandResult{77, c.action, c.error});
        const auto lines = take_lines(a);
        if (c.line.empty()) {
            EXPECT_TRUE(lines.empty()) << c.action << "/" << c.error;
        } else {
            // Comparing the whole vector also catches a second line. These lines name no item,
            // hence the nullopt.
            EXPECT_EQ(lines, (std::vector<AuctionMessage>{{c.line, std::nullopt}})) << c.action << "/" << c.error;
        }
        EXPECT_EQ(a.house().posted, c.posted) << c.action << "/" << c.error;
        EXPECT_EQ(a.house().owner_refresh, c.owner_refresh) << c.action << "/" << c.error;
        EXPECT_EQ(a.house().bidder_refresh, c.bidder_refresh) << c.action << "/" << c.error;
    }
}

TEST(AuctionNet, NoticesNameTheirItemAndRefreshTheListTheyChange) {
    AuctionApp a;
    a.hello();
    a.list(K::AuctionOwnerListResult, {}, 0);
    // Both lists must have been received before the notices, or no refresh flag could go up.
    a.list(K::AuctionBidderListResult, {}, 0);

    // The player's own auction: sold with a bid, expired without; a notice with a bidder's GUID
    // tells nothing but still changes the owner list.
    a.send(K::AuctionOwnerNotification, amsg::AuctionOwnerNotification{1, 500, 0, 0, kBoots, 0});
    a.send(K::AuctionOwnerNotification, amsg::AuctionOwnerNotification{2, 0, 0, 0, 2401, 0});
    // A stored line holds the text's key and the item id, not the finished sentence.
    EXPECT_EQ(take_lines(a), (std::vector<AuctionMessage>{{"ERR_AUCTION_SOLD_S", kBoots},
                                                          {"ERR_AUCTION_EXPIRED_S", 2401u}}));
    // Lowered by hand because no drain runs here; otherwise the check after the next notice could
    // pass on a flag left by the first two.
    a.house().owner_refresh = false;
    a.send(K::AuctionOwnerNotification, amsg::AuctionOwnerNotification{3, 500, 0, 0x99, kBoots, 0});
    EXPECT_TRUE(take_lines(a).empty());
    EXPECT_TRUE(a.house().owner_refresh);
    EXPECT_FALSE(a.house().bidder_refresh);

    // Both notices name kMe and differ in the two amounts after it: 800 and 50 give the out-bid
    // line, 0 and 0 the won line.
    a.send(K::AuctionBidderNotification, amsg::AuctionBidderNotification{kHouse, 4, kMe, 800, 50, kBoots, 0});
    a.send(K::AuctionBidderNotification, amsg::AuctionBidderNotification{kHouse, 5, kMe, 0, 0, 2402, 0});
    a.send(K::AuctionRemovedNotification, amsg::AuctionRemovedNotification{6, 2403, 0});
    // Three kinds of notice share one queue, and their lines stay in order of arrival.
    EXPECT_EQ(take_lines(a), (std::vector<AuctionMessage>{{"ERR_AUCTION_OUTBID_S", kBoots},
                                                          {"ERR_AUCTION_WON_S", 2402u},
                                                          {"ERR_AUCTION_REMOVED_S", 2403u}}));
    EXPECT_TRUE(a.house().bidder_refresh);
}

TEST(AuctionNet, ListResultsFillTheirListOnlyWhileTheHouseIsOpen) {
    AuctionApp a;
    a.list(K::AuctionListResult, {auction(1)}, 1);  // no house yet: dropped
    // A dropped result must not mark the list as received either, since later command results
    // would then ask for its refresh.
    EXPECT_FALSE(a.house().lists[kBrowseList].received);
    EXPECT_FALSE(a.house().list_changed[kBrowseList]);

    a.hello();
    a.list(K::AuctionListResult, {auction(1), auction(2)}, 40);
    a.list(K::AuctionOwnerListResult, {auction(3)}, 0);
    // The same auction three times in the player's bids is one bid.
    a.list(K::AuctionBidderListResult, {auction(4), auction(4), auction(4)}, 0);
    const auto& lists = a.house().lists;
    EXPECT_EQ(lists[kBrowseList].entries.size(), 2u);
    // The browse total is the result's own number, 40 here with two entries, because the result
    // holds one page of a longer list.
    EXPECT_EQ(lists[kBrowseList].total, 40u);
    EXPECT_EQ(lists[kOwnerList].entries.size(), 1u);
    // The result said 0; the owner list's total is the number of entries stored.
    EXPECT_EQ(lists[kOwnerList].total, 1u);
    ASSERT_EQ(lists[kBidderList].entries.size(), 1u);
    // Counted after the repeats are removed: three entries came in and the total is 1, not 3.
    EXPECT_EQ(lists[kBidderList].total, 1u);
    EXPECT_EQ(a.house().list_changed, (std::array<bool, 3>{true, true, true}));
}

TEST(AuctionNet, TheSessionEndClosesTheHouseAndKeepsItsLines) {
    AuctionApp a;
    a.hello();
    a.list(K::AuctionListResult, {auction(1)}, 1);
    // Action 2 with error 3 queues the not-enough-money line, which is the one that must outlive
    // the house.
    a.send(K::AuctionCommandResult, amsg::AuctionCommandResult{77, 2, 3});
    a.send(ev::SessionEvent(K::Disconnected));
    EXPECT_FALSE(a.house().npc);
    EXPECT_TRUE(a.house().lists[kBrowseList].entries.empty());
    EXPECT_EQ(a.house().lines.size(), 1u);
}

}  // namespace
}  // namespace interface_ui_auction_net_test_file
