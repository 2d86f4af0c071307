/*
 * Records the player's answers to the bind dialogs in the script model and hands them to the game
 * side. Lua calls only append to a list of equip answers or raise a counter. The take operations
 * return what has gathered and leave the list empty or the count at 0, so each answer is delivered
 * once.
 */
#include "quarnel_ui/script/bind_confirm/bind_confirm.hpp"

#include <lua.hpp>

#include <array>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/item_stats/item_stats.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::bind_confirm {

namespace bind_confirm_detail {

// EquipPendingItem (upvalue true) and CancelPendingEquip (false).
int answer_pending_equip(lua_State* L) {
    // The index is read before the model is borrowed, so a refused argument such as 1.5 or -1
    // queues nothing.
    const uint32_t index = object::value_or_raise(L, binding_abi::whole_integer_arg<uint32_t>(L, 1));
    const bool accept = lua_toboolean(L, lua_upvalueindex(1)) != 0;
    model::borrow_mut(L)->pending_equip_answers.push_back(PendingEquipAnswer{index, accept});
    return 0;
}

int confirm_bind_on_use(lua_State* L) {
    uint32_t& confirms = model::borrow_mut(L)->bind_on_use_confirms;
    // The count stops at its maximum: wrapping to 0 would lose every confirmation.
    if (confirms < std::numeric_limits<uint32_t>::max()) ++confirms;
    return 0;
}

// The last number is the flag answer_pending_equip reads as its upvalue; confirm_bind_on_use reads
// none and has -1.
constexpr std::array<FlaggedGlobal, 3> kBindConfirmGlobals{{
    {"EquipPendingItem", &answer_pending_equip, 1},
    {"CancelPendingEquip", &answer_pending_equip, 0},
    {"ConfirmBindOnUse", &confirm_bind_on_use, -1},
}};

}  // namespace bind_confirm_detail

Step install(lua_State* L) { return set_flagged_globals(L, bind_confirm_detail::kBindConfirmGlobals); }

}  // namespace quarnel_ui::script::bind_confirm

namespace quarnel_ui::script {

std::vector<bind_confirm::PendingEquipAnswer> UiScript::take_pending_equip_answers() {
    return std::exchange(model_mut()->pending_equip_answers, {});
}

uint32_t UiScript::take_bind_on_use_confirms() { return std::exchange(model_mut()->bind_on_use_confirms, 0); }

bool UiScript::item_usable(uint32_t item_id) { return item_stats::item_usable_by_id(*model_mut(), item_id); }

}  // namespace quarnel_ui::script
