// The summon confirmation functions of the interface: three readers of the game side's summon
// snapshot and ConfirmSummon, which counts acceptances for the game side to take.
#include "quarnel_ui/script/summon/summon.hpp"

#include <string>
#include <utility>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/summon/state.hpp"

namespace quarnel_ui::script::summon {

namespace summon_detail {

int get_summon_summoner(lua_State* L) {
    const std::string name = model::borrow(L)->summon_confirm->summoner;
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int get_summon_area(lua_State* L) {
    const std::string area = model::borrow(L)->summon_confirm->area;
    lua_pushlstring(L, area.data(), area.size());
    return 1;
}

// Whole seconds, the remainder dropped.
int get_summon_time_left(lua_State* L) {
    const uint32_t ms = model::borrow(L)->summon_confirm->time_left_ms;
    lua_pushnumber(L, lua_Number(ms / 1000));
    return 1;
}

int confirm_summon(lua_State* L) {
    model::borrow_mut(L)->summon_confirm_count += 1;
    return 0;
}

}  // namespace summon_detail

Step install(lua_State* L) {
    const GlobalFunction functions[] = {
        {"GetSummonConfirmSummoner", &summon_detail::get_summon_summoner},
        {"GetSummonConfirmAreaName", &summon_detail::get_summon_area},
        {"GetSummonConfirmTimeLeft", &summon_detail::get_summon_time_left},
        {"ConfirmSummon", &summon_detail::confirm_summon},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::summon

namespace quarnel_ui::script {

void UiScript::set_summon_confirm(const summon::SummonConfirmUiState& state) {
    model::ModelMut model = model_mut();
    if (model->summon_confirm != state) model->summon_confirm = state;
}

uint32_t UiScript::take_summon_confirms() { return std::exchange(model_mut()->summon_confirm_count, 0); }

}  // namespace quarnel_ui::script
