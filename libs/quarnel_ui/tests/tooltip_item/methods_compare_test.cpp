// The compare methods: the vendor or auction row's template picks the worn item of its slot row and
// class, shown through SetInventoryItem with the "currently equipped" header; their loose number
// rule and usage errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quarnel_ui/script/auction/state.hpp"
#include "quarnel_ui/script/char_stats/records.hpp"
#include "quarnel_ui/script/merchant/state.hpp"

#include "methods_fixture.hpp"
#include "quarnel_ui/script/char_stats/state.hpp"

namespace quarnel_ui::script::testing {
namespace {

constexpr uint32_t kRingClass = 4;
// An inventory type, not an equipment slot, though the number is the same as the first finger slot
// used below.
constexpr uint32_t kFingerType = 11;

// Items 500 and 501 serve as goods, while 600 and 601 are worn in slots 11 and 12. All four need
// templates of the same class and type, since the comparison matches on both.
struct CompareHost : MethodsHost {
    CompareHost() {
        for (uint32_t id : {500u, 501u, 600u, 601u}) {
            item_stats::ItemTemplateView view = item_template("Ring " + std::to_string(id));
            view.klass = kRingClass;
            view.inventory_type = kFingerType;
            add_template(id, view);
        }
        wear(11, 600);
        wear(12, 601);
    }
    // Writes straight into the model's equipment and replaces what the slot held. The "Worn" name
    // differs from the template's "Ring" name, so the test can recognise the worn item.
    void wear(uint32_t slot, uint32_t item_id) {
        char_stats::InvSlotView view;
        view.item_id = item_id;
        view.name = "Worn " + std::to_string(item_id);
        model()->char_stats->equipment[slot] = view;
    }
    // The result and the worn item's name line (after the header), or the result alone.
    std::string compare(const std::string& call) {
        // Without this clear, the header and name of an earlier case could be taken for the result
        // of a call that drew nothing.
        run_ok("RenderTip:ClearLines()");
        const std::string result = eval("RenderTip:" + call);
        const std::vector<std::string> texts = this->texts();
        // Only a tooltip that starts with the header and has a line after it counts as a
        // comparison; nil and error results come back alone.
        if (texts.size() < 2 || texts[0] != "Currently Equipped") return result;
        return result + " " + texts[1];
    }
};

// The offset picks among the matching worn items: 1 or none gives 600, 2 gives 601, and 3 finds
// nothing. Numeric strings work and fractions are cut, so 1.9 means row 1 and 0.5 means offset 0.
// An unreadable slot raises the usage error, and here even a leading blank makes it unreadable.
TEST(MethodsCompare, MerchantSlotAndOffsetRules) {
    CompareHost t;
    // Item 502 has no template in this host, which the check on the third row relies on.
    t.vendor({{.name = "Ring", .item_id = 500}, {.name = "Ring", .item_id = 501}, {.name = "New", .item_id = 502}});
    struct Case {
        const char* call;
        const char* expected;
    } cases[] = {
        {"SetMerchantCompareItem(1)", "1 Worn 600"},
        {"SetMerchantCompareItem(1, 2)", "1 Worn 601"},
        {"SetMerchantCompareItem('2')", "1 Worn 600"},
        {"SetMerchantCompareItem(1.9, '2e0')", "1 Worn 601"},
        {"SetMerchantCompareItem(1, 'x')", "1 Worn 600"},  // an unreadable offset is none
        {"SetMerchantCompareItem(1, 3)", "nil"},
        {"SetMerchantCompareItem(1, 0)", "nil"},
        {"SetMerchantCompareItem(1, 0.5)", "nil"},
        {"SetMerchantCompareItem(1, 0/0)", "nil"},
        {"SetMerchantCompareItem(0)", "nil"},
        {"SetMerchantCompareItem(4)", "nil"},
        {"SetMerchantCompareItem(' 1')", "error: runtime error: Usage: SetMerchantCompareItem(\"slot\" [, offset])"},
        {"SetMerchantCompareItem('two')", "error: runtime error: Usage: SetMerchantCompareItem(\"slot\" [, offset])"},
        {"SetMerchantCompareItem()", "error: runtime error: Usage: SetMerchantCompareItem(\"slot\" [, offset])"},
    };
    for (const Case& c : cases) EXPECT_EQ(t.compare(c.call), c.expected) << c.call;
    // A vendor row whose template is missing compares with nothing and is asked for.
    EXPECT_EQ(t.compare("SetMerchantCompareItem(3)"), "nil");
    // Exactly one request is expected: the earlier rows have templates, and the out-of-range rows
    // ask for nothing.
    EXPECT_EQ(t.asks(), std::vector<uint32_t>{502});
    t.host.set_merchant(std::nullopt);
    EXPECT_EQ(t.compare("SetMerchantCompareItem(1)"), "nil");
}

TEST(MethodsCompare, AuctionTypeWordsAndUsage) {
    CompareHost t;
    auction::AuctionState house;
    // The word 'owner' selects list 2. The other lists stay empty, so 'list' finds no row.
    house.lists[2].rows = {{.name = "Ring", .item_id = 501}};
    t.host.set_auction(house);
    const std::string usage = "error: runtime error: Usage: SetAuctionCompareItem(\"type\", index [, offset])";
    // Type words are case-sensitive. An unknown word, or a number in its place, gives nil, but a
    // table raises the usage error, as does an unreadable or absent index.
    struct Case {
        const char* call;
        std::string expected;
    } cases[] = {
        {"SetAuctionCompareItem('owner', 1)", "1 Worn 600"},
        {"SetAuctionCompareItem('owner', 1, 2)", "1 Worn 601"},
        {"SetAuctionCompareItem('list', 1)", "nil"},
        {"SetAuctionCompareItem('OWNER', 1)", "nil"},
        {"SetAuctionCompareItem(5, 1)", "nil"},
        {"SetAuctionCompareItem('owner', 2)", "nil"},
        {"SetAuctionCompareItem({}, 1)", usage},
        {"SetAuctionCompareItem('owner', 'x')", usage},
        {"SetAuctionCompareItem('owner')", usage},
    };
    for (const Case& c : cases) EXPECT_EQ(t.compare(c.call), c.expected) << c.call;
}

// The compare method looks up SetInventoryItem on the tooltip when it runs, so a script's
// replacement is called in its place. Offset 2 reaches it as unit "player" and slot 12.
TEST(MethodsCompare, FollowsAScriptsOwnSetInventoryItem) {
    CompareHost t;
    t.vendor({{.name = "Ring", .item_id = 500}});
    t.run_ok("function RenderTip:SetInventoryItem(unit, slot) seen = unit .. slot return 7 end");
    // The replacement returns 7, but the compare method still reports its own 1.
    EXPECT_EQ(t.eval("RenderTip:SetMerchantCompareItem(1, 2)"), "1");
    EXPECT_EQ(t.eval("seen"), "player12");
    t.run_ok("function RenderTip:SetInventoryItem() error('worn failed') end");
    // An error in the replacement passes through to the caller and is not turned into nil.
    EXPECT_NE(t.eval("RenderTip:SetMerchantCompareItem(1)").find("worn failed"), std::string::npos);
}

}  // namespace
}  // namespace quarnel_ui::script::testing
