// The bank window's functions: bank bag slots bought and the next one's price, buying it, closing
// the bank, and the bank window's button numbers as inventory slot numbers. The items in the bank
// are the bag functions' containers -1 and 5 to 10.
#pragma once

#include <cstdint>

#include "quarnel_ui/script/bank/state.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::bank {

// Sets GetNumBankSlots, GetBankSlotCost, PurchaseSlot, CloseBankFrame and BankButtonIDToInvSlotID,
// in that order.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::bank
