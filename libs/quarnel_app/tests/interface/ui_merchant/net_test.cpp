// The vendor's server events: the list opening and replacing the window, stock answers and refusals
// for the open vendor and for another one, and what the session's end keeps.
#include <gtest/gtest.h>

#include <vector>

#include "quarnel_app/tests/interface/ui_merchant/merchant_app.hpp"

namespace interface_ui_merchant_net_test_file {

namespace {

using namespace quarnel_app::ui_merchant;
using namespace quarnel_app::ui_merchant::merchant_app;
using Kind = MerchantRefusal::Kind;
using Refusals = std::vector<MerchantRefusal>;

// Feeds server messages to a MerchantApp and compares what it then holds: the open vendor and its
// rows in merchant(), the queued refusals in errors(). The two are separate state, so an answer
// can change one and leave the other. stock cuts the rows down to their counts in row order, which
// lets one comparison show both the row that changed and those that did not.
std::vector<uint32_t> stock(const MerchantOpen& m) {
    std::vector<uint32_t> out;
    for (const auto& r : m.items) out.push_back(r.available);
    return out;
}

TEST(MerchantNet, AListOpensTheVendorAndAnotherListReplacesIt) {
    MerchantApp t;
    t.list(kVendor, {});
    EXPECT_EQ(t.merchant().vendor, kVendor) << "a list with no rows still opens the vendor";
    EXPECT_TRUE(t.merchant().items.empty());

    t.list(kVendor, {row(1, kSword, 3), row(2, kBread)});
    t.deliver(K::VendorBuyResult, msg::loot::BuyItem{kVendor, 1, 2, 1});
    EXPECT_EQ(stock(t.merchant()), (std::vector<uint32_t>{2, kUnlimitedStock}));
    // The same row and item come back with 3, so a count of 2 carried over from the first vendor
    // would show.
    t.list(kOtherVendor, {row(1, kSword, 3)});
    EXPECT_EQ(t.merchant().vendor, kOtherVendor);
    EXPECT_EQ(stock(t.merchant()), (std::vector<uint32_t>{3}));
}

TEST(MerchantNet, AnswersForAnotherVendorLeaveTheRowsButItsRefusalsAreQueued) {
    MerchantApp t;
    t.list(kVendor, {row(1, kSword, 3), row(2, kSword, 8), row(3, kBread, 5)});
    // Row 1 and the sword exist in the open window too, so matching without the vendor would zero
    // counts here.
    t.deliver(K::VendorBuyResult, msg::loot::BuyItem{kOtherVendor, 1, 0, 1});
    t.deliver(K::VendorBuyFailed, msg::loot::BuyFailed{kOtherVendor, kSword, 1});
    EXPECT_EQ(stock(t.merchant()), (std::vector<uint32_t>{3, 8, 5})) << "a late answer after a switch";

    t.deliver(K::VendorBuyFailed, msg::loot::BuyFailed{kVendor, kSword, 7});
    EXPECT_EQ(stock(t.merchant()), (std::vector<uint32_t>{3, 8, 5})) << "reason 7 leaves the counts";
    // A refusal names the item and not a row, so both sword rows drop to 0 and the bread keeps 5.
    t.deliver(K::VendorBuyFailed, msg::loot::BuyFailed{kVendor, kSword, 1});
    EXPECT_EQ(stock(t.merchant()), (std::vector<uint32_t>{0, 0, 5})) << "reason 1 empties every row of the item";
    t.deliver(K::VendorSellFailed, msg::loot::SellItem{kVendor, 0x4000'0000'0000'0001, 2});
    // Refusals stand in order of arrival, the other vendor's first.
    EXPECT_EQ(t.errors().refusals,
              (Refusals{{Kind::Buy, 1}, {Kind::Buy, 7}, {Kind::Buy, 1}, {Kind::Sell, 2}}));
}

TEST(MerchantNet, TheSessionsEndClosesTheVendorAndKeepsItsRefusals) {
    MerchantApp t;
    t.list(kVendor, {row(1, kSword, 3)});
    t.deliver(K::VendorBuyFailed, msg::loot::BuyFailed{kVendor, kSword, 2});
    t.end_session();
    EXPECT_EQ(t.merchant().vendor, std::nullopt);
    EXPECT_TRUE(t.merchant().items.empty());
    EXPECT_EQ(t.errors().refusals, (Refusals{{Kind::Buy, 2}}));
}

}  // namespace
}  // namespace interface_ui_merchant_net_test_file
