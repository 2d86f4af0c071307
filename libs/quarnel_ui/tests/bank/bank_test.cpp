// The bank window's functions through a real interpreter.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "../container/bag_fixture.hpp"
#include "quarnel_ui/script/bank/state.hpp"

namespace quarnel_ui::script::testing {
namespace {

using BankApi = BagHost;

// The second result turns from nil to 1 at six purchased slots and stays 1 above that.
TEST_F(BankApi, SlotsAndCost) {
    EXPECT_EQ(results("GetNumBankSlots()"), "0,nil");
    EXPECT_EQ(results("GetBankSlotCost()"), "0");
    const std::pair<uint32_t, const char*> cases[] = {{0, "0,nil"}, {5, "5,nil"}, {6, "6,1"}, {7, "7,1"}};
    for (const auto& [purchased, answer] : cases) {
        host().set_bank(bank::BankState{purchased, 10000});
        EXPECT_EQ(results("GetNumBankSlots()"), answer) << purchased;
    }
    // The state from the last pass of the loop is still stored, so the cost is its 10000. An index
    // is optional and 3 does not change the cost, but a negative or fractional one raises an
    // error.
    EXPECT_EQ(results("GetBankSlotCost()"), "10000");
    EXPECT_EQ(results("GetBankSlotCost(3)"), "10000");
    EXPECT_NE(lua_error("GetBankSlotCost(-1)").find("bad argument #1"), std::string::npos);
    EXPECT_NE(lua_error("GetBankSlotCost(1.5)").find("bad argument #1"), std::string::npos);
    // Clearing the state brings back the count of a fresh host.
    host().set_bank(std::nullopt);
    EXPECT_EQ(results("GetNumBankSlots()"), "0,nil");
}

// Button n maps to 39 + n, or to 59 + n when the second argument is a number or numeric text, even
// 0. So 5 gives 44 alone and 64 with 0, while true, other text and a table leave it at 44. '3.9'
// is cut to 3 and gives 42.
TEST_F(BankApi, ButtonIds) {
    const std::pair<const char*, const char*> cases[] = {
        {"BankButtonIDToInvSlotID(1)", "40"},      {"BankButtonIDToInvSlotID(24)", "63"},
        {"BankButtonIDToInvSlotID(5, 1)", "64"},   {"BankButtonIDToInvSlotID(5, 0)", "64"},
        {"BankButtonIDToInvSlotID(10, '1')", "69"}, {"BankButtonIDToInvSlotID(5, true)", "44"},
        {"BankButtonIDToInvSlotID(5, nil)", "44"}, {"BankButtonIDToInvSlotID(5, 'bag')", "44"},
        {"BankButtonIDToInvSlotID(5, {})", "44"},  {"BankButtonIDToInvSlotID('3.9')", "42"},
    };
    for (const auto& [call, answer] : cases) EXPECT_EQ(results(call), answer) << call;
    EXPECT_NE(lua_error("BankButtonIDToInvSlotID('x')").find("Usage: BankButtonIDToInvSlotID(buttonID)"), std::string::npos);
}

TEST_F(BankApi, RequestsCountOnce) {
    // A request is a flag, not a count: two purchases before a take are answered once, and the
    // take clears it.
    EXPECT_FALSE(host().take_bank_purchase());
    run("PurchaseSlot() PurchaseSlot() CloseBankFrame()");
    EXPECT_TRUE(host().take_bank_purchase());
    EXPECT_FALSE(host().take_bank_purchase());
    EXPECT_TRUE(host().take_bank_close());
    EXPECT_FALSE(host().take_bank_close());
}

}  // namespace
}  // namespace quarnel_ui::script::testing
