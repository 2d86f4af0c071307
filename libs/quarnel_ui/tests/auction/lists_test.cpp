// The browsing half of the auction functions through a full host: list sizes and rows, selections
// that follow their auction across re-sorts, sort requests and directions, the browse categories,
// and the query each argument list makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/auction/args.hpp"
#include "quarnel_ui/script/auction/state.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/tests/market_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using auction::AuctionCategory;
using auction::AuctionItemRow;
using auction::AuctionQuery;
using auction::AuctionSortRequest;
using auction::AuctionState;

// Most of these tests feed a MarketHost through its set_ methods and compare the text a Lua call
// answers, or run Lua and drain what it queued through the take_ methods. The words 'list',
// 'bidder' and 'owner' stand for lists 0, 1 and 2 of the AuctionState, whose rows Lua counts from
// 1. Each set_auction hands over a complete house, while selections live in the host between those
// calls. Taking a request also removes it, so the order of runs and takes matters within a test.
// QueryArgumentRule needs no host and checks the two argument converters directly.
AuctionItemRow row_of(uint32_t auction_id) {
    return AuctionItemRow{.name = "Lot " + std::to_string(auction_id), .auction_id = auction_id, .item_id = 100};
}

// A browse list of the given auctions in that order.
AuctionState house_with(const std::vector<uint32_t>& ids, uint32_t total = 0) {
    // Only list 0 is filled, so the owner and bidder lists stay empty unless a test adds rows
    // itself.
    AuctionState house;
    for (const uint32_t id : ids) house.lists[0].rows.push_back(row_of(id));
    house.lists[0].total = total;
    return house;
}

TEST(AuctionLists, CountsAndRows) {
    MarketHost t;
    EXPECT_EQ(t.answer("GetNumAuctionItems('list')"), "0,0");

    std::vector<uint32_t> fifty;
    for (uint32_t id = 1; id <= 50; ++id) fifty.push_back(id);
    // The total of 20 is below the 50 rows on purpose: the second count is the larger of the two,
    // so this list answers 50,50, while the owner list with 1 row and a total of 40 answers 1,40.
    AuctionState house = house_with(fifty, 20);
    // The money fields all differ, so a swapped column shows in the answer: 400, 25, 900, 425 are
    // minimum bid, increment, buyout and current bid. A Player high bidder reads as 1, and item_id
    // 9001 ties the row to the template set below.
    house.lists[0].rows[0] = AuctionItemRow{.name = "Sword", .texture = "Icons\\Sword", .owner = "Seller",
                                            .link = "[Sword]", .high_bidder = auction::bidder::Player{},
                                            .quality = 3, .auction_id = 7001, .item_id = 9001, .count = 1,
                                            .required_level = 60, .min_bid = 400, .min_increment = 25,
                                            .buyout = 900, .bid = 425, .time_left = 3};
    // A Named high bidder answers with its text instead of 1, and a count of 0 is passed on as 0.
    house.lists[2].rows = {AuctionItemRow{.high_bidder = auction::bidder::Named{"Bidder"}, .auction_id = 8, .count = 0}};
    house.lists[2].total = 40;
    t.host.set_auction(house);
    // The fifth value compares the player with the item's template: level 10 is below 60, so the
    // sword gives nil. Item 100 of the other rows has no template here and gives 1.
    item_stats::ItemTemplateView sword{};
    sword.required_level = 60;
    t.host.set_item_template(9001, sword);
    item_stats::PlayerReqState player{};
    player.level = 10;
    t.host.set_player_req_state(player);

    // A row that does not exist differs from a row with unset fields: count 1 instead of 0,
    // quality -1 instead of nil, and nil instead of 1 as the fifth value.
    const char* missing = "nil,nil,1,-1,nil,0,0,0,0,0,nil,nil";
    struct Case {
        const char* call;
        const char* want;
    } cases[] = {
        {"GetNumAuctionItems('list')", "50,50"},  // the page's rows outnumber the total
        {"GetNumAuctionItems('owner')", "1,40"},
        {"GetNumAuctionItems('bidder')", "0,0"},
        {"GetNumAuctionItems('List')", "0,0"},
        {"GetAuctionItemInfo('list', 1)", "Sword,Icons\\Sword,1,3,nil,60,400,25,900,425,1,Seller"},
        {"GetAuctionItemInfo('list', 2)", "Lot 2,nil,0,nil,1,0,0,0,0,0,nil,nil"},
        {"GetAuctionItemInfo('owner', 1)", "nil,nil,0,nil,1,0,0,0,0,0,Bidder,nil"},
        {"GetAuctionItemInfo('list', 0)", missing},
        {"GetAuctionItemInfo('list', 51)", missing},
        {"GetAuctionItemInfo('List', 1)", missing},
        {"GetAuctionItemInfo('list ', 1)", missing},
        {"GetAuctionItemInfo(0, 1)", missing},  // a number's text names no list
        {"GetAuctionItemTimeLeft('list', 1)", "3"},
        {"GetAuctionItemTimeLeft('list', 99)", "0"},
        {"GetAuctionItemLink('list', 1)", "[Sword]"},
        {"GetAuctionItemLink('list', 2)", ""},  // no value at all
        {"GetAuctionItemLink('bidder', 1)", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    // The number of values is checked apart from the text, because an empty text alone would not
    // tell no value from one empty string.
    EXPECT_EQ(t.host.arity("GetAuctionItemInfo('list', 0)"), 12u);
    EXPECT_EQ(t.host.arity("GetAuctionItemLink('list', 2)"), 0u);
    // An unknown word or a rowless index such as 0 or 51 gets a plain answer, but an argument that
    // cannot be converted raises. The failing argument differs between these calls, so only the
    // common part of the message is compared.
    for (const char* call : {"GetAuctionItemInfo('list')", "GetAuctionItemInfo(nil, 1)", "GetAuctionItemInfo('list', -1)",
                             "GetNumAuctionItems({})", "GetAuctionItemLink('list', 'x')"})
        EXPECT_NE(t.answer(call).find("bad argument #"), std::string::npos) << call;
    // Row indexes must be whole numbers; the optional numbers of a query are truncated instead, as
    // QueryArgumentRule shows.
    EXPECT_EQ(t.answer("GetAuctionItemInfo('list', 2.7)"), "error: runtime error: bad argument #2 (number has no integer representation)");
}

TEST(AuctionLists, SelectionFollowsItsAuctionAcrossRefreshes) {
    MarketHost t;
    ASSERT_TRUE(t.host.run("SetSelectedAuctionItem('list', 1)"));  // no house: nothing to select
    EXPECT_EQ(t.answer("GetSelectedAuctionItem('list')"), "0");

    t.host.set_auction(house_with({11, 12, 13, 14, 15, 16, 17}));
    // Row 3 is auction 13, and it is this id, not the row number, that the later answers look up.
    ASSERT_TRUE(t.host.run("SetSelectedAuctionItem('list', 3)"));
    EXPECT_EQ(t.answer("GetSelectedAuctionItem('list')"), "3");
    // Each list has its own selection, and the list words are case-sensitive.
    EXPECT_EQ(t.answer("GetSelectedAuctionItem('bidder')"), "0");
    EXPECT_EQ(t.answer("GetSelectedAuctionItem('LIST')"), "0");

    // Re-sorted: auction 13 is now row 7; then a page without it; then back on row 1.
    t.host.set_auction(house_with({17, 16, 15, 14, 12, 11, 13}));
    EXPECT_EQ(t.answer("GetSelectedAuctionItem('list')"), "7");
    // The answer is 0 while auction 13 is off the page, yet the selection is kept: the next house
    // has 13 on row 1 and answers 1.
    t.host.set_auction(house_with({21, 22}));
    EXPECT_EQ(t.answer("GetSelectedAuctionItem('list')"), "0");
    t.host.set_auction(house_with({13}));
    EXPECT_EQ(t.answer("GetSelectedAuctionItem('list')"), "1");

    // An unknown word changes nothing; index 0 or a missing row clears.
    ASSERT_TRUE(t.host.run("SetSelectedAuctionItem('List', 0)"));
    EXPECT_EQ(t.answer("GetSelectedAuctionItem('list')"), "1");
    // The house has a single row, so index 2 names a missing one and drops the selection of row 1.
    ASSERT_TRUE(t.host.run("SetSelectedAuctionItem('list', 2)"));
    EXPECT_EQ(t.answer("GetSelectedAuctionItem('list')"), "0");
    // The selection is already clear here, so row 1 is selected again first; otherwise the 0 would
    // not prove that index 0 clears.
    ASSERT_TRUE(t.host.run("SetSelectedAuctionItem('list', 1) SetSelectedAuctionItem('list', 0)"));
    EXPECT_EQ(t.answer("GetSelectedAuctionItem('list')"), "0");

    // Closing the house forgets the selection, even when the same rows come back.
    ASSERT_TRUE(t.host.run("SetSelectedAuctionItem('list', 1)"));
    t.host.set_auction(std::nullopt);
    t.host.set_auction(house_with({13}));
    EXPECT_EQ(t.answer("GetSelectedAuctionItem('list')"), "0");
}

TEST(AuctionLists, SortRequestsAndDirections) {
    MarketHost t;
    // All three lists share one queue, which keeps the order of the calls and does not merge the
    // repeated 'bid' request.
    ASSERT_TRUE(t.host.run("SortAuctionItems('list', 'bid') SortAuctionItems('owner', 'duration') "
                           "SortAuctionItems('bidder', 'quality') SortAuctionItems('list', 'bid')"));
    EXPECT_EQ(t.host.take_auction_sorts(), (std::vector<AuctionSortRequest>{
                                               {0, "bid"}, {2, "duration"}, {1, "quality"}, {0, "bid"}}));
    EXPECT_TRUE(t.host.take_auction_sorts().empty());

    const std::string usage = "error: runtime error: Usage: SortAuctionItems(\"type\", \"sort\")";
    // The three parts are "error: " with 7 characters, "runtime error: " with 15 and the usage
    // text with 39, 61 in all.
    EXPECT_EQ(usage.size(), 7u + 15u + 39u);
    // Both words must match exactly, without case folding or trimming. The number 1 gets the usage
    // error too, while a missing second argument fails earlier, in the conversion.
    for (const char* call : {"SortAuctionItems('list', 'Name')", "SortAuctionItems('List', 'name')",
                             "SortAuctionItems('list', 'name ')", "SortAuctionItems('list', 1)"})
        EXPECT_EQ(t.answer(call), usage) << call;
    EXPECT_NE(t.answer("SortAuctionItems('list')").find("bad argument #2"), std::string::npos);
    // None of the refused calls may leave a request in the queue.
    EXPECT_TRUE(t.host.take_auction_sorts().empty());

    EXPECT_EQ(t.answer("IsAuctionSortReversed('list', 'name')"), "nil");  // no house
    AuctionState house;
    // The key "name" appears twice with opposite directions, so the answer 1 shows which entry is
    // used. A nil answer can mean either a forward sort or a key that is not in the list; unknown
    // words do not raise here.
    house.lists[0].sorts = {{"name", true}, {"level", false}, {"name", false}};
    house.lists[2].sorts = {{"bid", true}};
    t.host.set_auction(house);
    struct Case {
        const char* call;
        const char* want;
    } cases[] = {
        {"IsAuctionSortReversed('list', 'name')", "1"},  // the first entry for a key counts
        {"IsAuctionSortReversed('list', 'level')", "nil"},
        {"IsAuctionSortReversed('list', 'bid')", "nil"},
        {"IsAuctionSortReversed('owner', 'bid')", "1"},
        {"IsAuctionSortReversed('list', 'Name')", "nil"},
        {"IsAuctionSortReversed('lists', 'name')", "nil"},
    };
    for (const Case& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
}

// Positions and ids differ on purpose, so that mixing them up fails a test: Weapon is category 1
// with class id 2, and Axes is sub-class 1 with id 0. The flag in each sub-class says whether it
// has inventory types. Armor has a sub-class but is not expandable, and Reagent is expandable but
// has none.
std::vector<AuctionCategory> categories() {
    return {
        {.name = "Weapon", .subclasses = {{"Axes", 0, true}, {"Bows", 2, false}}, .class_id = 2, .expandable = true},
        {.name = "Armor", .subclasses = {{"Cloth", 1, true}}, .class_id = 4, .expandable = false},
        {.name = "Reagent", .subclasses = {}, .class_id = 5, .expandable = true},
    };
}

TEST(AuctionLists, BrowseCategories) {
    MarketHost t;
    EXPECT_EQ(t.host.arity("GetAuctionItemClasses()"), 0u);
    t.host.set_auction_item_classes(categories());
    // These 14 names are in the order that a query's inventory type argument counts. The position
    // is not the type number: in QueryArguments position 13, the cloak, becomes 16, and position
    // 14, the holdable, becomes 23.
    const std::string all_types =
        "INVTYPE_HEAD,INVTYPE_NECK,INVTYPE_SHOULDER,INVTYPE_BODY,INVTYPE_CHEST,INVTYPE_WAIST,INVTYPE_LEGS,"
        "INVTYPE_FEET,INVTYPE_WRIST,INVTYPE_HAND,INVTYPE_FINGER,INVTYPE_TRINKET,INVTYPE_CLOAK,INVTYPE_HOLDABLE";
    // For an expandable category, a sub-class index that matches nothing, such as 0 or 3 for
    // Weapon, still gives the full list of types. Only an existing sub-class with its flag off,
    // such as Bows, gives none.
    struct Case {
        const char* call;
        std::string want;
    } cases[] = {
        {"GetAuctionItemClasses()", "Weapon,Armor,Reagent"},
        {"GetAuctionItemSubClasses(1)", "Axes,Bows"},
        {"GetAuctionItemSubClasses(2)", ""},  // not expandable
        {"GetAuctionItemSubClasses(3)", ""},
        {"GetAuctionItemSubClasses(0)", ""},
        {"GetAuctionItemSubClasses(4)", ""},
        {"GetAuctionInvTypes(1, 1)", all_types},
        {"GetAuctionInvTypes(1, 2)", ""},  // a sub-class without inventory types
        {"GetAuctionInvTypes(1, 0)", all_types},
        {"GetAuctionInvTypes(1, 3)", all_types},
        {"GetAuctionInvTypes(3, 1)", all_types},
        {"GetAuctionInvTypes(2, 1)", ""},  // the category is not expandable
        {"GetAuctionInvTypes(4, 1)", ""},
        {"GetAuctionInvTypes(0, 0)", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;

    // The game side may hand more sub-classes than the Lua stack takes: an error, never an overrun.
    std::vector<AuctionCategory> huge = {{.name = "Many", .class_id = 1, .expandable = true}};
    huge[0].subclasses.resize(100'000, {"Sub", 1, false});
    t.host.set_auction_item_classes(huge);
    // Position 0 means that the answer begins with the error prefix; the rest of the message is
    // left open.
    EXPECT_EQ(t.answer("GetAuctionItemSubClasses(1)").find("error: "), 0u);
}

TEST(AuctionLists, QueryArgumentRule) {
    // Fractions are cut off and negative numbers, even -0.5, give nothing. Past 32 bits the result
    // depends on the kind of number: 4294967296 is whole and gives nothing, but 2^63, which no
    // longer fits a signed 64-bit integer, gives the maximum, as do larger values and infinity.
    struct NumberCase {
        double x;
        std::optional<uint32_t> want;
    } numbers[] = {
        {0, 0u},
        {12.9, 12u},
        {-0.5, std::nullopt},
        {-1, std::nullopt},
        {4294967295.0, 4294967295u},
        {4294967295.5, 4294967295u},
        {4294967296.0, std::nullopt},  // a whole number past 32 bits
        {5e9 + 0.5, 4294967295u},      // a fraction past 32 bits counts as the most
        {9223372036854775808.0, 4294967295u},
        {1e300, 4294967295u},
        {INFINITY, 4294967295u},
        {-INFINITY, std::nullopt},
        {NAN, std::nullopt},
    };
    for (const NumberCase& c : numbers) EXPECT_EQ(auction::query_number_u32(c.x), c.want) << c.x;
    // Blanks around the digits, including a tab and the UTF-8 no-break space, are dropped, and one
    // leading plus is allowed. Unlike numbers, text past 32 bits gives nothing rather than the
    // maximum, and a fraction is refused rather than cut. The no-break space is a literal of its
    // own because a hex escape would otherwise swallow the digits 12 after it.
    struct TextCase {
        const char* text;
        std::optional<uint32_t> want;
    } texts[] = {
        {" 10 ", 10u}, {"+7", 7u},  {"\xC2\xA0" "12\t", 12u}, {"007", 7u},          {"4294967295", 4294967295u},
        {"", {}},      {"  ", {}},  {"+", {}},                {"-1", {}},           {"-0", {}},
        {"1x", {}},    {"1 2", {}}, {"4294967296", {}},       {"99999999999", {}},  {"1.5", {}},
        {"0x10", {}},  {"++1", {}},
    };
    for (const TextCase& c : texts) EXPECT_EQ(auction::query_text_u32(c.text), c.want) << '"' << c.text << '"';
}

TEST(AuctionLists, QueryArguments) {
    MarketHost t;
    // Class and sub-class arguments are positions in these categories, so without them no query
    // could carry a class id.
    t.host.set_auction_item_classes(categories());
    // The arguments are name, minimum level, maximum level, inventory type, class, sub-class,
    // page, usable flag and quality. An unusable value leaves its field at the default instead of
    // raising, and extra arguments are ignored. For example, 14, 1, 2, 3 from the fourth argument
    // on gives type 23, Weapon's id 2, Bows' id 2 and page 3. The usable flag follows Lua truth,
    // so 0 counts as true.
    struct Case {
        const char* call;
        AuctionQuery want;
    } cases[] = {
        {"QueryAuctionItems()", {}},
        {"QueryAuctionItems('Linen', ' 10 ', '60', 13)", {.name = "Linen", .inventory_type = 16, .min_level = 10, .max_level = 60}},
        {"QueryAuctionItems(123)", {}},  // a number is no name
        {"QueryAuctionItems('\\255')", {}},
        {"QueryAuctionItems('', nil, nil, 14, 1, 2, 3)",
         {.inventory_type = 23, .class_id = 2, .subclass_id = 2, .page = 3}},
        {"QueryAuctionItems('', 0, 0, 0, 1, 3)", {.class_id = 2}},  // a sub-class past the last
        {"QueryAuctionItems('', 0, 0, 15, 4, 1)", {}},              // neither index is valid
        {"QueryAuctionItems('', -5, {}, '1', 3, 1)", {.inventory_type = 1, .class_id = 5}},
        {"QueryAuctionItems('', 1, 2, 3, 1, 1, 4, true, 2)",
         {.inventory_type = 3, .class_id = 2, .subclass_id = 0, .quality = 2, .min_level = 1, .max_level = 2, .page = 4,
          .usable_only = true}},
        {"QueryAuctionItems('', nil, nil, nil, nil, nil, nil, false, '2')", {}},  // quality takes numbers only
        {"QueryAuctionItems('', nil, nil, nil, nil, nil, nil, 0)", {.usable_only = true}},
        {"QueryAuctionItems('', nil, nil, nil, nil, nil, nil, nil, -1)", {}},
        {"QueryAuctionItems('', 2^40, 1e300)", {.max_level = 4294967295u}},
        {"QueryAuctionItems('x', 1, 2, 3, 1, 1, 4, 1, 2, 'more', {})",
         {.name = "x", .inventory_type = 3, .class_id = 2, .subclass_id = 0, .quality = 2, .min_level = 1,
          .max_level = 2, .page = 4, .usable_only = true}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(t.host.run(c.call)) << c.call;
        // Taking the query after each call keeps cases apart. A call without arguments still
        // queues a query, one with every field at its default, which is not the same as nothing
        // pending.
        EXPECT_EQ(t.host.take_auction_query(), c.want) << c.call;
    }
    // The latest query replaces one still pending.
    ASSERT_TRUE(t.host.run("QueryAuctionItems('first') QueryAuctionItems('second')"));
    EXPECT_EQ(t.host.take_auction_query(), AuctionQuery{.name = "second"});
    EXPECT_EQ(t.host.take_auction_query(), std::nullopt);

    // The page queries: absent or nil is page 0, the latest call wins.
    ASSERT_TRUE(t.host.run("GetOwnerAuctionItems() GetBidderAuctionItems(2) GetBidderAuctionItems(nil)"));
    // The owner and bidder pages have separate slots. The bidder's nil call came after page 2, so
    // page 0 replaces it.
    EXPECT_EQ(t.host.take_auction_owner_query(), 0u);
    EXPECT_EQ(t.host.take_auction_bidder_query(), 0u);
    EXPECT_EQ(t.host.take_auction_owner_query(), std::nullopt);
    ASSERT_TRUE(t.host.run("GetOwnerAuctionItems(5)"));
    EXPECT_EQ(t.host.take_auction_owner_query(), 5u);
    EXPECT_EQ(t.host.take_auction_bidder_query(), std::nullopt);
    // The page argument here is strict: text that is no number raises, where QueryAuctionItems
    // would ignore it.
    EXPECT_NE(t.answer("GetOwnerAuctionItems('page')").find("bad argument #1"), std::string::npos);

    // The answer is only information for scripts: the queries above were all queued while it was
    // still nil.
    EXPECT_EQ(t.answer("CanSendAuctionQuery()"), "nil") << "before the game side says a query may go";
    t.host.set_auction_can_query(true);
    EXPECT_EQ(t.answer("CanSendAuctionQuery()"), "1");
    t.host.set_auction_can_query(false);
    EXPECT_EQ(t.answer("CanSendAuctionQuery()"), "nil");
}

}  // namespace
}  // namespace quarnel_ui::script::testing
