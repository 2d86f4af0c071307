// The open auction house's own rules: which greeting keeps the lists and their order, the totals a
// list result leaves, what closing keeps, and the repeated auctions of a bidder list.
#include "quarnel_app/interface/ui_auction/state.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace interface_ui_auction_state_test_file {

namespace {

using namespace quarnel_app::ui_auction;

AuctionListEntry entry(uint32_t id) {
    AuctionListEntry e;
    e.id = id;
    return e;
}

std::vector<uint32_t> ids(const std::vector<AuctionListEntry>& entries) {
    std::vector<uint32_t> out;
    for (const auto& e : entries) out.push_back(e.id);
    return out;
}

TEST(AuctionState, TheSameAuctioneerKeepsListsAndOrdersAnotherStartsAfresh) {
    AuctionOpen house;
    house.open(0xA1, 7);
    // Each list gets a single entry whose id is its index plus one, so finding id 3 in the owner
    // list later proves that the lists were neither emptied nor mixed up.
    for (size_t list = 0; list < 3; ++list) house.set_list(list, {entry(uint32_t(list + 1))}, 1);
    house.lists[kBrowseList].sort.click("buyout");
    // The query time and the hidden window are put in place so that the second greeting has
    // something to undo. It must reset these two while leaving the lists, their sort stacks and
    // their received marks alone.
    house.next_query_at = 12.0;
    house.shown = false;

    house.open(0xA1, 7);  // greeted again by the same auctioneer
    EXPECT_TRUE(house.shown);
    EXPECT_FALSE(house.next_query_at);
    EXPECT_EQ(ids(house.lists[kOwnerList].entries), (std::vector<uint32_t>{3}));
    EXPECT_FALSE(house.lists[kBrowseList].sort.empty());
    EXPECT_TRUE(house.lists[kBidderList].received);

    house.open(0xA2, 2);  // another auctioneer
    EXPECT_EQ(house.npc, 0xA2u);
    EXPECT_EQ(house.house_id, 2u);
    // The loop covers all three lists, since a click order or total left over from the first
    // auctioneer would otherwise be applied to the second one's rows.
    for (const auto& list : house.lists) {
        EXPECT_TRUE(list.entries.empty());
        EXPECT_TRUE(list.sort.empty());
        EXPECT_EQ(list.total, 0u);
        EXPECT_FALSE(list.received);
    }
}

TEST(AuctionState, AListsTotalIsNeverBelowTheEntriesItHolds) {
    struct Case {
        uint32_t total;
        size_t entries;
        uint32_t expected;
    };
    // The larger of the two numbers wins: a reported total of 2 with 3 entries becomes 3, while
    // 500 with 3 entries stays 500. The largest 32-bit total must pass through without wrapping.
    const Case cases[] = {{0, 3, 3}, {2, 3, 3}, {3, 3, 3}, {500, 3, 500}, {0, 0, 0}, {UINT32_MAX, 1, UINT32_MAX}};
    for (const Case& c : cases) {
        // A new house for each case keeps the change flags of the previous one from satisfying the
        // checks below.
        AuctionOpen house;
        house.open(0xA1, 1);
        std::vector<AuctionListEntry> entries;
        for (size_t i = 0; i < c.entries; ++i) entries.push_back(entry(uint32_t(i + 1)));
        house.set_list(kOwnerList, entries, c.total);
        EXPECT_EQ(house.lists[kOwnerList].total, c.expected) << c.total << " " << c.entries;
        EXPECT_TRUE(house.list_changed[kOwnerList]);
        EXPECT_FALSE(house.list_changed[kBrowseList]);
    }
}

TEST(AuctionState, ClosingLowersEveryFlagButKeepsTheQueuedLines) {
    AuctionOpen house;
    house.open(0xA1, 7);
    // The lists are set before the refreshes are requested, because a refresh is raised only for a
    // list that has been received.
    house.set_list(kOwnerList, {entry(1)}, 1);
    house.set_list(kBidderList, {entry(2)}, 1);
    house.refresh_owner();
    house.refresh_bidder();
    house.posted = true;
    house.next_query_at = 3.0;
    house.lines.push_back({"ERR_AUCTION_STARTED", std::nullopt});
    // The second line carries a number, so the comparison after closing also shows that a
    // message's argument survives with its name.
    house.lines.push_back({"ERR_AUCTION_SOLD_S", 2400u});

    house.clear();
    EXPECT_FALSE(house.npc);
    EXPECT_EQ(house.house_id, 0u);
    EXPECT_FALSE(house.next_query_at);
    EXPECT_FALSE(house.shown || house.posted || house.owner_refresh || house.bidder_refresh);
    EXPECT_EQ(house.list_changed, (std::array<bool, 3>{}));
    for (const auto& list : house.lists) EXPECT_FALSE(list.received);
    EXPECT_EQ(house.lines, (std::vector<AuctionMessage>{{"ERR_AUCTION_STARTED", std::nullopt},
                                                        {"ERR_AUCTION_SOLD_S", 2400u}}));

    // Refreshes ask again only for lists the player was shown.
    house.refresh_owner();
    house.refresh_bidder();
    EXPECT_FALSE(house.owner_refresh || house.bidder_refresh);
}

TEST(AuctionState, RepeatedAuctionsKeepTheirFirstEntryInOrder) {
    std::vector<AuctionListEntry> entries{entry(5), entry(3), entry(5), entry(9), entry(3), entry(5)};
    // The ids alone could not tell which copy of auction 5 was kept, so the first and third
    // entries get different bids. Keeping the later copy would give 22 instead of 11.
    entries[0].current_bid = 11;  // the first of the three is the one kept
    entries[2].current_bid = 22;
    const auto kept = unique_auctions(entries);
    EXPECT_EQ(ids(kept), (std::vector<uint32_t>{5, 3, 9}));
    EXPECT_EQ(kept[0].current_bid, 11u);
    EXPECT_TRUE(unique_auctions({}).empty());
}

}  // namespace
}  // namespace interface_ui_auction_state_test_file
