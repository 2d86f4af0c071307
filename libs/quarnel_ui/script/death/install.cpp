// The death functions of the interface: six requests queued for the game side and seven readers of
// the game side's death snapshot, with the host operations that store the one and drain the other.
#include "quarnel_ui/script/death/death.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::death {

namespace death_detail {

// Every request function: appends the action in its upvalue, whatever the snapshot says.
int queue_death_action(lua_State* L) {
    const auto action = static_cast<DeathAction>(lua_tointeger(L, lua_upvalueindex(1)));
    model::borrow_mut(L)->death_actions.push_back(action);
    return 0;
}

// Negative times and NaN read as 0.
double at_least_zero(float seconds) { return seconds > 0.0f ? double(seconds) : 0.0; }

int get_release_time_remaining(lua_State* L) {
    const std::optional<float> left = model::borrow(L)->death->release_time_left;
    lua_pushnumber(L, left ? at_least_zero(*left) : -1.0);
    return 1;
}

int get_corpse_recovery_delay(lua_State* L) {
    const float delay = model::borrow(L)->death->corpse_recovery_delay;
    lua_pushnumber(L, std::ceil(at_least_zero(delay)));
    return 1;
}

// The three flags, by the member the upvalue's index names.
constexpr bool DeathUiState::* death_flags[] = {
    &DeathUiState::res_has_sickness,
    &DeathUiState::res_has_timer,
    &DeathUiState::near_spirit_healer,
};

int get_death_flag(lua_State* L) {
    const auto which = size_t(lua_tointeger(L, lua_upvalueindex(1)));
    const bool on = (*model::borrow(L)->death).*death_flags[which];
    lua_pushboolean(L, on);
    return 1;
}

// The two optional texts, by the member the upvalue's index names; nil when absent.
constexpr std::optional<std::string> DeathUiState::* death_texts[] = {
    &DeathUiState::res_sickness_duration,
    &DeathUiState::soulstone,
};

int get_death_text(lua_State* L) {
    const auto which = size_t(lua_tointeger(L, lua_upvalueindex(1)));
    std::optional<std::string> text = (*model::borrow(L)->death).*death_texts[which];
    if (text)
        lua_pushlstring(L, text->data(), text->size());
    else
        lua_pushnil(L);
    return 1;
}

// Sets one global to a C function with one integer upvalue (or none).
Step set_death_global(lua_State* L, const char* name, lua_CFunction fn, std::optional<lua_Integer> bound) {
    struct Args {
        const char* name;
        lua_CFunction fn;
        std::optional<lua_Integer> bound;
    } args{name, fn, bound};
    return protect(L, [&args](lua_State* state) {
        if (args.bound) {
            lua_pushinteger(state, *args.bound);
            lua_pushcclosure(state, args.fn, 1);
        } else {
            lua_pushcfunction(state, args.fn);
        }
        lua_setglobal(state, args.name);
    });
}

}  // namespace death_detail

Step install_action(lua_State* L, const char* name, DeathAction action) {
    return death_detail::set_death_global(L, name, &death_detail::queue_death_action, lua_Integer(action));
}

Step install(lua_State* L) {
    const std::pair<const char*, DeathAction> actions[] = {
        {"RepopMe", DeathAction::Release},
        {"RetrieveCorpse", DeathAction::RetrieveCorpse},
        {"AcceptResurrect", DeathAction::AcceptResurrect},
        {"DeclineResurrect", DeathAction::DeclineResurrect},
        {"AcceptXPLoss", DeathAction::AcceptXpLoss},
        {"UseSoulstone", DeathAction::UseSoulstone},
    };
    for (const auto& [name, action] : actions)
        if (Step step = install_action(L, name, action); !step) return step;

    struct Reader {
        const char* name;
        lua_CFunction fn;
        std::optional<lua_Integer> bound;
    };
    const Reader readers[] = {
        {"GetReleaseTimeRemaining", &death_detail::get_release_time_remaining, std::nullopt},
        {"GetCorpseRecoveryDelay", &death_detail::get_corpse_recovery_delay, std::nullopt},
        {"ResurrectHasSickness", &death_detail::get_death_flag, 0},
        {"ResurrectHasTimer", &death_detail::get_death_flag, 1},
        {"CheckSpiritHealerDist", &death_detail::get_death_flag, 2},
        {"GetResSicknessDuration", &death_detail::get_death_text, 0},
        {"HasSoulstone", &death_detail::get_death_text, 1},
    };
    for (const Reader& reader : readers)
        if (Step step = death_detail::set_death_global(L, reader.name, reader.fn, reader.bound); !step) return step;
    return {};
}

}  // namespace quarnel_ui::script::death

namespace quarnel_ui::script {

void UiScript::set_death(const death::DeathUiState& state) { model_mut()->death = state; }

std::vector<death::DeathAction> UiScript::take_death_actions() { return std::exchange(model_mut()->death_actions, {}); }

}  // namespace quarnel_ui::script
