// The open vendor's operations on its rows, and the line each refused purchase or sale shows.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "quarnel_app/game/ui_merchant/state.hpp"

namespace ui_merchant_state_test {
namespace {

using namespace quarnel_app::ui_merchant;

// Fills a MerchantOpen with hand-made rows, changes their stock by slot or by item, and reads back
// the counts of all rows in order, so a change that lands on the wrong row shows too. Refusals are
// checked apart from it, as a table from reason code to message key with one column for purchases
// and one for sales.
constexpr uint64_t kVendor = 0xF130'0000'0101'0001;

// The values are matched to VendorItem's fields by position, so this line depends on the order in
// which they are declared.
VendorItem row(uint32_t slot, uint32_t entry, uint32_t available) { return {slot, entry, 0, available, 100, 0, 1}; }

std::vector<uint32_t> stock(const MerchantOpen& m) {
    std::vector<uint32_t> out;
    for (const auto& r : m.items) out.push_back(r.available);
    return out;
}

TEST(MerchantOpen, StockChangesReachOnlyTheRowsTheyName) {
    MerchantOpen m;
    // Two rows share slot 2 and two share entry 10, so a lookup by slot and one by entry touch
    // different rows.
    m.open(kVendor, {row(1, 10, 5), row(2, 20, 5), row(2, 30, 5), row(3, 10, kUnlimitedStock)});
    m.update_stock(2, 4);
    EXPECT_EQ(stock(m), (std::vector<uint32_t>{5, 4, 5, kUnlimitedStock})) << "only the first row at slot 2";
    m.update_stock(9, 0);
    EXPECT_EQ(stock(m), (std::vector<uint32_t>{5, 4, 5, kUnlimitedStock})) << "no row at slot 9";
    // Goes by entry, so the first and last rows drop to 0, and unlimited stock is no exception.
    m.sold_out(10);
    EXPECT_EQ(stock(m), (std::vector<uint32_t>{0, 4, 5, 0})) << "every row of the item, whatever its slot";

    // A new list replaces every row, the counts changed before included; closing empties both.
    m.open(kVendor, {row(1, 10, 7)});
    EXPECT_EQ(stock(m), (std::vector<uint32_t>{7}));
    m.close();
    EXPECT_EQ(m.vendor, std::nullopt);
    EXPECT_TRUE(m.items.empty());
}

TEST(MerchantRefusal, EachReasonShowsItsLineOrNone) {
    using Kind = MerchantRefusal::Kind;
    struct Case {
        uint8_t reason;
        std::optional<std::string_view> buy, sell;
    };
    // The same code can mean different things: 4 is ERR_VENDOR_HATES_YOU for a purchase and
    // ERR_NOT_OWNER for a sale. High codes such as 13 and 255 fall back to ERR_ITEM_NOT_FOUND for
    // a purchase but show nothing for a sale.
    const std::vector<Case> cases = {
        {0, "ERR_ITEM_NOT_FOUND", std::nullopt},
        {1, "ERR_VENDOR_SOLD_OUT", "ERR_ITEM_NOT_FOUND"},
        {2, "ERR_NOT_ENOUGH_MONEY", "ERR_VENDOR_NOT_INTERESTED"},
        {3, "ERR_ITEM_NOT_FOUND", "ERR_VENDOR_HATES_YOU"},
        {4, "ERR_VENDOR_HATES_YOU", "ERR_NOT_OWNER"},
        {5, "ERR_VENDOR_TOO_FAR", std::nullopt},
        {6, std::nullopt, "ERR_DESTROY_NONEMPTY_BAG"},
        {7, "ERR_VENDOR_SOLD_OUT", std::nullopt},
        {8, "ERR_ITEM_MAX_COUNT", std::nullopt},
        {9, "ERR_ITEM_NOT_FOUND", std::nullopt},
        {10, "ERR_ITEM_NOT_FOUND", std::nullopt},
        {11, "ERR_CANT_EQUIP_RANK", std::nullopt},
        {12, "ERR_CANT_EQUIP_REPUTATION", std::nullopt},
        {13, "ERR_ITEM_NOT_FOUND", std::nullopt},
        {255, "ERR_ITEM_NOT_FOUND", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal_key({Kind::Buy, c.reason}), c.buy) << "purchase refused with " << int(c.reason);
        EXPECT_EQ(refusal_key({Kind::Sell, c.reason}), c.sell) << "sale refused with " << int(c.reason);
    }
}

}  // namespace
}  // namespace ui_merchant_state_test
