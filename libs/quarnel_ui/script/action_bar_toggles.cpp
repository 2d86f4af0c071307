/*
 * Keeps two separate things in the model: the toggle bits the game side last stored, and a queue
 * of the bits scripts have sent. A script's change goes to the queue alone, so reading the toggles
 * right after setting them still gives the old values until the game side stores new ones.
 */
#include "quarnel_ui/script/action_bar_toggles.hpp"

#include <lua.hpp>

#include <cstdint>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::action_bar_toggles {

namespace action_bar_toggles_detail {

// Bit 0 is the first result: bits 5 answers 1, nil, 1, nil. Until bits have been stored, all four
// results are nil.
int get_action_bar_toggles(lua_State* L) {
    bool known = false;
    uint8_t bits = 0;
    {
        const model::ModelRef m = model::borrow(L);
        known = m->action_bar_toggles_known;
        bits = m->action_bar_toggle_bits;
    }
    for (int bit = 0; bit < 4; ++bit) {
        if (known && (bits >> bit) & 1u) {
            lua_pushinteger(L, 1);
        } else {
            lua_pushnil(L);
        }
    }
    return 4;
}

// The stored bits stay: the game side stores them again once the server has them.
int set_action_bar_toggles(lua_State* L) {
    uint8_t bits = 0;
    // Missing arguments count as off, so a call always sends all four toggles: (true, nil, true)
    // sends 5.
    for (int bit = 0; bit < 4; ++bit)
        if (binding_abi::bool_or_default(L, bit + 1, false)) bits |= uint8_t(1u << bit);
    model::borrow_mut(L)->action_bar_toggle_sends.push_back(bits);
    return 0;
}

}  // namespace action_bar_toggles_detail

Step install(lua_State* L) {
    namespace d = action_bar_toggles_detail;
    const GlobalFunction functions[] = {
        {"GetActionBarToggles", &d::get_action_bar_toggles},
        {"SetActionBarToggles", &d::set_action_bar_toggles},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::action_bar_toggles

namespace quarnel_ui::script {

std::pair<bool, uint8_t> UiScript::action_bar_toggles() {
    auto m = model_mut();
    return {m->action_bar_toggles_known, m->action_bar_toggle_bits};
}

// Storing 0 also makes the toggles known, which the flag returned by action_bar_toggles tells
// apart from never stored.
void UiScript::set_action_bar_toggles(uint8_t bits) {
    auto m = model_mut();
    m->action_bar_toggle_bits = bits;
    m->action_bar_toggles_known = true;
}

std::vector<uint8_t> UiScript::take_action_bar_toggle_sends() {
    return std::exchange(model_mut()->action_bar_toggle_sends, {});
}

}  // namespace quarnel_ui::script
