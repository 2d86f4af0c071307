/*
 * Links the Lua bank functions to the model in both directions. The host stores a bank state that
 * the slot queries read, while a purchase or close from a script only raises a flag, which the
 * host later takes and clears in one step. Several calls before the flag is taken therefore count
 * as one request. The slot id conversion uses no shared state.
 */
#include "quarnel_ui/script/bank/bank.hpp"

#include <lua.hpp>

#include <array>
#include <optional>
#include <utility>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::bank {

namespace bank_detail {

constexpr uint32_t kBankBagSlots = 6;

int get_num_bank_slots(lua_State* L) {
    uint32_t purchased = 0;
    {
        const model::ModelRef model = model::borrow(L);
        if (model->bank) purchased = model->bank->purchased;
    }
    lua_pushnumber(L, double(purchased));
    // The second result is nil rather than 0 while slots remain, because 0 counts as true in Lua.
    // Without a bank state the results are 0 and nil.
    if (purchased >= kBankBagSlots)
        lua_pushnumber(L, 1);
    else
        lua_pushnil(L);
    return 2;
}

int get_bank_slot_cost(lua_State* L) {
    // The slot is checked and then not needed: the price is always that of the next slot.
    if (!binding_abi::absent_or_nil(L, 1))
        (void)object::value_or_raise(L, binding_abi::whole_integer_arg<uint32_t>(L, 1));
    // Stays 0 when no bank state is set.
    uint32_t cost = 0;
    {
        const model::ModelRef model = model::borrow(L);
        if (model->bank) cost = model->bank->next_cost;
    }
    lua_pushnumber(L, double(cost));
    return 1;
}

int purchase_slot(lua_State* L) {
    model::borrow_mut(L)->bank_purchase = true;
    return 0;
}

int close_bank_frame(lua_State* L) {
    model::borrow_mut(L)->bank_close = true;
    return 0;
}

int bank_button_id_to_inv_slot_id(lua_State* L) {
    const int32_t id = object::value_or_raise(L, binding_abi::number_arg(L, 1, "Usage: BankButtonIDToInvSlotID(buttonID)"));
    // A bag flag counts when it reads as a number, whatever the number.
    const bool bag = lua_gettop(L) >= 2 && lua_isnumber(L, 2);
    const uint32_t offset = bag ? 59u : 39u;
    // Adding as unsigned makes an id near the top of the range wrap instead of overflowing a
    // signed integer. Button 1 gives 40, or 60 with the bag flag.
    lua_pushnumber(L, double(int32_t(uint32_t(id) + offset)));
    return 1;
}

constexpr std::array<GlobalFunction, 5> kBankGlobals{{
    {"GetNumBankSlots", &get_num_bank_slots},
    {"GetBankSlotCost", &get_bank_slot_cost},
    {"PurchaseSlot", &purchase_slot},
    {"CloseBankFrame", &close_bank_frame},
    {"BankButtonIDToInvSlotID", &bank_button_id_to_inv_slot_id},
}};

}  // namespace bank_detail

Step install(lua_State* L) { return set_global_functions(L, bank_detail::kBankGlobals); }

}  // namespace quarnel_ui::script::bank

namespace quarnel_ui::script {

// Replaces the whole state; an empty one makes the queries answer zero. Pending purchase and close
// flags are left as they are.
void UiScript::set_bank(std::optional<bank::BankState> state) { model_mut()->bank = state; }

bool UiScript::take_bank_purchase() { return std::exchange(model_mut()->bank_purchase, false); }

bool UiScript::take_bank_close() { return std::exchange(model_mut()->bank_close, false); }

}  // namespace quarnel_ui::script
