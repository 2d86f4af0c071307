// The tutorial functions answer from the flag bank the game side copied in and queue the changes;
// the game side sets the bits and tells the server, which keeps the flags.
#include "quarnel_ui/script/tutorial/tutorial.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/counter.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/tutorial/state.hpp"

namespace quarnel_ui::script::tutorial {

namespace tutorial_detail {

// Some tutorial is still unshown: a byte of the bank is not 255.
int tutorials_enabled(lua_State* L) {
    bool some_unshown = false;
    {
        const model::ModelRef model = model::borrow(L);
        const std::optional<std::vector<uint8_t>>& bank = model->tutorials->bank;
        some_unshown = bank && std::any_of(bank->begin(), bank->end(), [](uint8_t byte) { return byte != 255; });
    }
    if (some_unshown)
        lua_pushinteger(L, 1);
    else
        lua_pushnil(L);
    return 1;
}

// Tutorials 1 to 50. The test is made in 64 bits: a 32-bit one would take 2^32 + 1 for tutorial 1.
int flag_tutorial(lua_State* L) {
    if (lua_gettop(L) < 1 || !lua_isnumber(L, 1)) object::raise(L, "Usage: FlagTutorial(\"tutorial\")");
    const int64_t n = binding_abi::saturating_i64(lua_tonumber(L, 1));
    if (n >= 1 && n <= 50) model::borrow_mut(L)->tutorials->flag_requests.push_back(uint32_t(n - 1));
    return 0;
}

int clear_tutorials(lua_State* L) {
    counter::count_up(model::borrow_mut(L)->tutorials->clears);
    return 0;
}

int reset_tutorials(lua_State* L) {
    counter::count_up(model::borrow_mut(L)->tutorials->resets);
    return 0;
}

}  // namespace tutorial_detail

Step install(lua_State* L) {
    const GlobalFunction functions[] = {
        {"TutorialsEnabled", &tutorial_detail::tutorials_enabled},
        {"FlagTutorial", &tutorial_detail::flag_tutorial},
        {"ClearTutorials", &tutorial_detail::clear_tutorials},
        {"ResetTutorials", &tutorial_detail::reset_tutorials},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::tutorial

namespace quarnel_ui::script {

void UiScript::set_tutorial_bank(std::optional<std::vector<uint8_t>> bank) {
    model_mut()->tutorials->bank = std::move(bank);
}

std::vector<uint32_t> UiScript::take_tutorial_flag_requests() {
    return std::exchange(model_mut()->tutorials->flag_requests, {});
}

uint32_t UiScript::take_tutorial_clears() { return std::exchange(model_mut()->tutorials->clears, 0); }

uint32_t UiScript::take_tutorial_resets() { return std::exchange(model_mut()->tutorials->resets, 0); }

}  // namespace quarnel_ui::script
