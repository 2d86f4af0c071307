// The auction list order: how clicks build the stack, each column's rule, and that ties fall back
// to older clicks and then to the server's order.
#include "quarnel_app/interface/ui_auction/sort.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace interface_ui_auction_sort_test_file {

namespace {

using quarnel_app::ui_auction::AuctionRow;
using namespace quarnel_app::ui_auction::sort;

using Pairs = std::vector<AuctionSort>;

// Keys are replayed from left to right, so the last one listed ends at the front of the stack:
// {"level", "buyout"} sorts by buyout first and uses level to split ties.
SortStack clicked(std::initializer_list<std::string_view> keys) {
    SortStack stack;
    for (const std::string_view key : keys) stack.click(key);
    return stack;
}

// Rows are told apart by their auction id, which is also their place in the server's order.
std::vector<uint32_t> order_of(std::vector<AuctionRow> rows, const SortStack& stack) {
    // Sorting happens in place, but on this function's own copy. The caller's rows stay in server
    // order, so one set of rows can serve several expectations in a row.
    stack.apply(rows);
    std::vector<uint32_t> ids;
    for (const AuctionRow& row : rows) ids.push_back(row.auction_id);
    return ids;
}

AuctionRow row(uint32_t id) {
    AuctionRow r;
    r.auction_id = id;
    return r;
}

TEST(AuctionSortStack, ClicksReverseTheFrontKeyAndMoveOlderKeysForward) {
    struct Case {
        const char* what;
        // This list only refers to its keys. The array behind it lives as long as the case table
        // because the braces initialise the member directly; a copy of a case that outlives the
        // table would be left with dangling keys.
        std::initializer_list<std::string_view> clicks;
        Pairs expected;
    };
    // Expected stacks are written newest key first. In the longest case, two clicks leave name
    // reversed, level and buyout then go in front of it, and the last click brings it back to the
    // front still reversed. It takes a further click on the front key to flip a direction.
    const Case cases[] = {
        {"one click", {"bid"}, {{"bid", false}}},
        {"twice reverses", {"bid", "bid"}, {{"bid", true}}},
        {"three times restores", {"bid", "bid", "bid"}, {{"bid", false}}},
        {"an older key moves forward unchanged", {"name", "level", "name"}, {{"name", false}, {"level", false}}},
        {"and reverses on the next click", {"name", "level", "name", "name"}, {{"name", true}, {"level", false}}},
        {"an older reversed key keeps its direction",
         {"name", "name", "level", "buyout", "name"},
         {{"name", true}, {"buyout", false}, {"level", false}}},
        {"keys are case-sensitive", {"Name", "name"}, {{"name", false}, {"Name", false}}},
        {"an unknown key takes a place", {"colour", "bid"}, {{"bid", false}, {"colour", false}}},
    };
    for (const Case& c : cases) EXPECT_EQ(clicked(c.clicks).pairs(), c.expected) << c.what;
}

TEST(AuctionSortStack, TheNinthKeyPushesTheFirstOut) {
    // Nine different keys meet a limit of eight, so k1, the oldest, is the one that has to go.
    const SortStack stack = clicked({"k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k9"});
    Pairs expected;
    for (const char* key : {"k9", "k8", "k7", "k6", "k5", "k4", "k3", "k2"}) expected.push_back({key, false});
    EXPECT_EQ(stack.pairs(), expected);
    // A key still held moves forward without pushing anything out.
    SortStack again = stack;
    // k2 is the last key of a full stack. Clicking it must move its existing place to the front
    // instead of adding a ninth key, so the size stays at eight and its direction is unchanged.
    again.click("k2");
    EXPECT_EQ(again.pairs().size(), SortStack::kMaxKeys);
    EXPECT_EQ(again.pairs().front(), (AuctionSort{"k2", false}));
}

// Each column's own order, not reversed: `first` sorts before `second`.
TEST(AuctionSortStack, EachColumnOrdersItsWay) {
    // The row starts from its defaults and the callback sets just the fields under test, so
    // nothing else can decide the comparison. The parameter is generic because each lambda has its
    // own type.
    const auto with = [](auto set) {
        AuctionRow r;
        set(r);
        return r;
    };
    struct Case {
        const char* key;
        AuctionRow first, second;
    };
    // Bid, level and duration run from low to high, but buyout and quality run from high to low,
    // so a buyout of 900 precedes 0. Names compare with capitals before small letters, which puts
    // "Zinc" ahead of "linen", and an empty name or seller comes first. A known quality of 0 still
    // precedes an unknown template. In the second bid case the start bid of 10 must be ignored
    // because a bid of 50 exists; counting it would turn the result round.
    const Case cases[] = {
        {"bid", with([](AuctionRow& r) { r.bid = 50; }), with([](AuctionRow& r) { r.bid = 60; })},
        // Without a bid the start bid counts: 40 to start beats a bid of 50.
        {"bid", with([](AuctionRow& r) { r.min_bid = 40; }), with([](AuctionRow& r) { r.bid = 50, r.min_bid = 10; })},
        {"name", with([](AuctionRow& r) { r.name = "Linen"; }), with([](AuctionRow& r) { r.name = "Linen Cloth"; })},
        {"name", with([](AuctionRow& r) { r.name = "Zinc"; }), with([](AuctionRow& r) { r.name = "linen"; })},
        {"name", AuctionRow{}, with([](AuctionRow& r) { r.name = "A"; })},
        {"level", with([](AuctionRow& r) { r.required_level = 5; }), with([](AuctionRow& r) { r.required_level = 40; })},
        {"buyout", with([](AuctionRow& r) { r.buyout = 900; }), with([](AuctionRow& r) { r.buyout = 0; })},
        {"status", with([](AuctionRow& r) { r.high_bidder = true; }), AuctionRow{}},
        {"seller", with([](AuctionRow& r) { r.seller = "Brom"; }), with([](AuctionRow& r) { r.seller = "Cale"; })},
        {"seller", AuctionRow{}, with([](AuctionRow& r) { r.seller = "Brom"; })},
        {"quality", with([](AuctionRow& r) { r.known = true, r.quality = 4; }),
         with([](AuctionRow& r) { r.known = true, r.quality = 2; })},
        {"quality", with([](AuctionRow& r) { r.known = true, r.quality = 0; }), AuctionRow{}},
        {"duration", with([](AuctionRow& r) { r.time_left = 1; }), with([](AuctionRow& r) { r.time_left = 4; })},
    };
    for (const Case& c : cases) {
        // Both directions are checked because a sort needs the comparison to change sign when its
        // arguments are swapped.
        EXPECT_TRUE(compare_by(c.key, c.first, c.second) < 0) << c.key;
        EXPECT_TRUE(compare_by(c.key, c.second, c.first) > 0) << c.key;
    }
    // Two unknown templates are equal under quality, whatever quality field they carry.
    EXPECT_TRUE(compare_by("quality", with([](AuctionRow& r) { r.quality = 3; }), AuctionRow{}) == 0);
    // One row is given a bid so that falling back to the bid column would show. A key that names
    // no column, including "Bid" with a capital, must report a tie, which lets the next key in the
    // stack decide.
    EXPECT_TRUE(compare_by("colour", with([](AuctionRow& r) { r.bid = 1; }), AuctionRow{}) == 0);
    EXPECT_TRUE(compare_by("Bid", with([](AuctionRow& r) { r.bid = 1; }), AuctionRow{}) == 0);
}

TEST(AuctionSortStack, ApplyBreaksTiesByOlderClicksThenByServerOrder) {
    // Buyouts 100, 300, 100, 300 and levels 20, 10, 10, 20, in server order 1 to 4.
    std::vector<AuctionRow> rows;
    const std::pair<uint32_t, uint32_t> values[] = {{100, 20}, {300, 10}, {100, 10}, {300, 20}};
    for (uint32_t i = 0; i < 4; ++i) {
        rows.push_back(row(i + 1));
        rows.back().buyout = values[i].first;
        rows.back().required_level = values[i].second;
    }
    EXPECT_EQ(order_of(rows, SortStack{}), (std::vector<uint32_t>{1, 2, 3, 4})) << "an empty stack keeps the server's order";
    // Without a reversal the higher buyout leads: rows 2 and 4 at 300, then rows 1 and 3 at 100.
    EXPECT_EQ(order_of(rows, clicked({"buyout"})), (std::vector<uint32_t>{2, 4, 1, 3})) << "equal buyouts keep their order";
    // A reversal has to turn the comparison, not the finished list. Turning the list from the line
    // above would give 3, 1, 4, 2 and swap the tied rows.
    EXPECT_EQ(order_of(rows, clicked({"buyout", "buyout"})), (std::vector<uint32_t>{1, 3, 2, 4}))
        << "reversing keeps ties in server order";
    // Buyout was clicked last and leads. Within 300, level 10 puts row 2 before row 4; within 100,
    // it puts row 3 before row 1.
    EXPECT_EQ(order_of(rows, clicked({"level", "buyout"})), (std::vector<uint32_t>{2, 4, 3, 1}))
        << "the older level click splits equal buyouts";
    EXPECT_EQ(order_of(rows, clicked({"level", "colour", "buyout"})), (std::vector<uint32_t>{2, 4, 3, 1}))
        << "an unknown key between them changes nothing";
    EXPECT_EQ(order_of(rows, clicked({"colour"})), (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST(AuctionSortStack, ReversedQualityPutsUnknownTemplatesFirst) {
    std::vector<AuctionRow> rows = {row(1), row(2), row(3), row(4)};
    // Rows 2 and 4 stay unknown and tie with each other, so they keep their server order in both
    // directions. Reversing moves them ahead of quality 2, which in turn comes before quality 4.
    rows[0].known = true, rows[0].quality = 2;
    rows[2].known = true, rows[2].quality = 4;
    EXPECT_EQ(order_of(rows, clicked({"quality"})), (std::vector<uint32_t>{3, 1, 2, 4}));
    EXPECT_EQ(order_of(rows, clicked({"quality", "quality"})), (std::vector<uint32_t>{2, 4, 1, 3}));
}

}  // namespace
}  // namespace interface_ui_auction_sort_test_file
