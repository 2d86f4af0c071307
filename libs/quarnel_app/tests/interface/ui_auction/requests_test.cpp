// The auction drain: browse queries on the engine clock's throttle with their pages, level caps and
// absent filters, the refreshes server answers ask for, bids and cancels by the row the interface
// showed, a new auction of the sell slot's item, sort clicks after the bids of their frame, and
// requests queued while no house is open.
#include "quarnel_app/tests/interface/ui_auction/auction_app.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "quarnel_ui/script/cursor/payload.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace interface_ui_auction_requests_test_file {

namespace {

using namespace auction_test;
namespace script = quarnel_ui::script::auction;
using quarnel_app::ui_auction::kBrowseList;
using quarnel_app::ui_auction::kOwnerList;
using quarnel_app::ui_auction::list_from;

// The GUID the drain must send for the item at bag 0, slot 1.
constexpr uint64_t kSellItem = 0x4000'0000'0000'4242ull;

// Cuts each command's text at its first space, leaving the kind. A text without a space is kept
// whole, since substr accepts npos as a length.
std::vector<std::string> kinds_of(const std::vector<std::string>& sent) {
    std::vector<std::string> out;
    for (const auto& s : sent) out.push_back(s.substr(0, s.find(' ')));
    return out;
}

TEST(AuctionRequests, BrowseQueriesWaitFiveSecondsOnTheEngineClock) {
    AuctionApp a;
    a.hello();
    const struct {
        double at;
        bool sent;
    } queries[] = {{10.0, true}, {14.9, false}, {15.0, true}, {19.99, false}, {20.0, true}};
    // Made before the loop so that anything logged while a query is held back is captured for the
    // count after it.
    const quarnel_fixtures::DebugLines debug;
    for (const auto& q : queries) {
        a.at(q.at);
        a.model()->auction_requests->query = script::AuctionQuery{};
        // The query sent at 10.0 blocks until 15.0: 14.9 is too early and 15.0 exactly is allowed.
        // The refused query at 14.9 must not restart the wait, or the one at 15.0 would be held
        // back too.
        EXPECT_EQ(a.run_drain().size(), q.sent ? 1u : 0u) << q.at;
        EXPECT_FALSE(a.model()->auction_requests->query) << q.at;  // a held-back query is not kept
    }
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_auction:"), 0u) << "a held-back query is dropped silently";
    // A new greeting lifts the throttle.
    a.at(21.0);
    // Only one second has passed since the query sent at 20.0, so without the greeting this one
    // would be held until 25.0.
    a.hello();
    a.model()->auction_requests->query = script::AuctionQuery{};
    EXPECT_EQ(a.run_drain().size(), 1u);
}

TEST(AuctionRequests, ABrowseQueryCarriesItsPageLevelsAndFilters) {
    AuctionApp a;
    a.hello();
    script::AuctionQuery q;
    q.name = "boots";
    q.min_level = 10;
    // Above what the command's level field can carry; it goes out as 255 rather than wrapping
    // round.
    q.max_level = 300;
    // Pages count from 0 with 50 auctions each, so page 2 starts at 100.
    q.page = 2;
    q.class_id = 4;
    q.quality = 3;
    q.usable_only = true;
    a.model()->auction_requests->query = q;
    const auto sent = a.run_drain();
    ASSERT_EQ(sent.size(), 1u);
    const std::string expected = fmt::format(
        "AuctionListItems {{ auctioneer: {}, list_from: 100, searched_name: \"boots\", level_min: 10, level_max: 255, "
        "slot_id: 4294967295, main_category: 4, sub_category: 4294967295, quality: 3, usable: 1 }}",
        kAuctioneer);
    // The filters left unset, slot and sub-category, go out as 4294967295, since 0 is a valid
    // sub-class id.
    EXPECT_EQ(sent[0], expected);

    // Page 85,899,345 times 50 is 4,294,967,250 and still fits in 32 bits. One page more would be
    // 4,294,967,300, which would wrap to 4 and show the start of the list, so the result stops at
    // UINT32_MAX.
    const struct {
        uint32_t page, from;
    } pages[] = {{0, 0}, {1, 50}, {85'899'345, 4'294'967'250u}, {85'899'346, UINT32_MAX}, {UINT32_MAX, UINT32_MAX}};
    for (const auto& p : pages) EXPECT_EQ(list_from(p.page), p.from) << p.page;
}

TEST(AuctionRequests, RefreshesAndPagesAskTheOwnerAndBidderLists) {
    AuctionApp a;
    a.hello();
    // A post before the owner list was ever shown asks nothing.
    a.send(K::AuctionCommandResult, amsg::AuctionCommandResult{1, 0, 0});
    EXPECT_TRUE(a.run_drain().empty());

    a.list(K::AuctionOwnerListResult, {}, 0);
    a.list(K::AuctionBidderListResult, {}, 0);
    a.send(K::AuctionCommandResult, amsg::AuctionCommandResult{1, 0, 0});
    a.send(K::AuctionCommandResult, amsg::AuctionCommandResult{1, 1, 0});  // both raise the one flag
    a.send(K::AuctionCommandResult, amsg::AuctionCommandResult{2, 2, 0});
    // Two results for the owner list give one query, as a flag does not count. The owner list is
    // asked before the bidder list, each from its first entry.
    EXPECT_EQ(a.run_drain(), (std::vector<std::string>{
                                 fmt::format("AuctionListOwnerItems {{ auctioneer: {}, list_from: 0 }}", kAuctioneer),
                                 fmt::format("AuctionListBidderItems {{ auctioneer: {}, list_from: 0, auction_ids: [] }}",
                                             kAuctioneer)}));
    // The drain lowers the refresh flags as it sends, so the next frame does not ask again.
    EXPECT_TRUE(a.run_drain().empty());

    // A page the interface asks for needs no refresh flag and uses the same page arithmetic as
    // browsing, with the same stop at the top.
    a.model()->auction_requests->owner_query = 3;
    a.model()->auction_requests->bidder_query = 85'899'346;
    EXPECT_EQ(a.run_drain(), (std::vector<std::string>{
                                 fmt::format("AuctionListOwnerItems {{ auctioneer: {}, list_from: 150 }}", kAuctioneer),
                                 fmt::format("AuctionListBidderItems {{ auctioneer: {}, list_from: 4294967295, "
                                             "auction_ids: [] }}",
                                             kAuctioneer)}));
}

TEST(AuctionRequests, BidsAndCancelsGoToTheAuctionOfTheRowShown) {
    AuctionApp a;
    a.hello();
    a.list(K::AuctionListResult, {auction(11, kBoots, 50), auction(12, kBoots, 900), auction(13, kBoots, 300)}, 3);
    a.list(K::AuctionOwnerListResult, {auction(21), auction(22)}, 2);
    a.house().lists[kBrowseList].sort.click("buyout");  // the highest buyout first: 12, 13, 11

    auto& requests = *a.model()->auction_requests;
    // Each bid holds the list, the row counted from 1, the price and the auction id the row
    // showed. Row 1 is auction 12 and matches. Rows 0 and 4 lie outside the three rows and are
    // dropped. The last bid has id 0, which skips the comparison, so row 3 gives auction 11.
    requests.bids = {{kBrowseList, 1, 900, 12}, {kBrowseList, 0, 5, 0}, {kBrowseList, 4, 5, 0},
                     {kBrowseList, 3, 60, 0}};
    // Cancels follow the same rules on the owner list: rows 0 and 3 do not exist, and row 2 is
    // auction 22 as expected.
    requests.cancels = {{0, 0}, {2, 22}, {3, 0}};
    // A sort click of the same frame comes after the bids.
    requests.sorts = {{kBrowseList, "buyout"}, {7, "name"}};
    // Bids go out before cancels, and sorts are applied last. Were the sort first, row 1 would be
    // auction 11 and the bid meant for 12 would be lost. The sort for list 7 names no list and is
    // ignored.
    EXPECT_EQ(a.run_drain(),
              (std::vector<std::string>{
                  fmt::format("AuctionPlaceBid {{ auctioneer: {}, auction_id: 12, price: 900 }}", kAuctioneer),
                  fmt::format("AuctionPlaceBid {{ auctioneer: {}, auction_id: 11, price: 60 }}", kAuctioneer),
                  fmt::format("AuctionRemoveItem {{ auctioneer: {}, auction_id: 22 }}", kAuctioneer)}));
    EXPECT_TRUE(a.house().lists[kBrowseList].sort.pairs()[0].reversed);  // now 11, 13, 12

    // The row the player clicked shows another auction by now (the order changed under it): no bid.
    a.model()->auction_requests->bids = {{kBrowseList, 1, 900, 12}};
    // Row 1 of the owner list is auction 21, so a cancel that expects 22 is dropped like the bid.
    a.model()->auction_requests->cancels = {{1, 22}};
    EXPECT_TRUE(a.run_drain().empty());
}

TEST(AuctionRequests, ANewAuctionSellsTheItemInTheSellSlot) {
    AuctionApp a;
    a.hello();
    // The three numbers are the starting bid, the buyout and the run time in minutes.
    a.model()->auction_requests->start = script::AuctionStart{100, 0, 480};
    EXPECT_TRUE(a.run_drain().empty());  // nothing in the sell slot

    quarnel_ui::script::cursor::CursorItem item;
    item.bag = 0;
    item.slot = 1;
    a.model()->auction_sell_item = item;
    a.model()->auction_requests->start = script::AuctionStart{100, 2500, 1440};
    EXPECT_EQ(a.run_drain(), (std::vector<std::string>{fmt::format(
                                 "AuctionSellItem {{ auctioneer: {}, item_guid: {}, bid: 100, buyout: 2500, "
                                 "etime_minutes: 1440 }}",
                                 kAuctioneer, kSellItem)}));

    // The drain leaves the sell slot filled after sending, which is why it can be dereferenced
    // here. With no item at the new place there is no GUID to send, so the start is dropped.
    a.model()->auction_sell_item->slot = 2;  // an empty place
    a.model()->auction_requests->start = script::AuctionStart{100, 2500, 1440};
    EXPECT_TRUE(a.run_drain().empty());
}

TEST(AuctionRequests, RequestsQueuedWhileClosedAreDroppedAndTheCloseClearsTheHouse) {
    AuctionApp a;
    // Looks the requests up on each call and fills every kind, so a kind that survives a closed
    // house would show up later.
    auto queue_everything = [&a] {
        auto& r = *a.model()->auction_requests;
        r.query = script::AuctionQuery{};
        r.owner_query = 0;
        r.bidder_query = 0;
        r.bids = {{kBrowseList, 1, 5, 0}};
        r.cancels = {{1, 0}};
        r.start = script::AuctionStart{1, 1, 120};
        r.sorts = {{kOwnerList, "name"}};
    };
    queue_everything();
    EXPECT_TRUE(a.run_drain().empty());
    a.hello();
    EXPECT_TRUE(a.run_drain().empty());  // nothing left over to send now
    // The sort sends no command, so the empty drain above cannot prove it was dropped; the list
    // itself must be checked.
    EXPECT_TRUE(a.house().lists[kOwnerList].sort.empty());

    queue_everything();
    // Closing is handled after the other requests of the frame, so the queries queued with it
    // still reach the auctioneer.
    a.model()->auction_requests->close = true;
    // The bid, the cancel and the start send nothing here: no list has rows and the sell slot is
    // empty.
    EXPECT_EQ(kinds_of(a.run_drain()),
              (std::vector<std::string>{"AuctionListItems", "AuctionListOwnerItems", "AuctionListBidderItems"}));
    EXPECT_FALSE(a.house().npc);
}

}  // namespace
}  // namespace interface_ui_auction_requests_test_file
