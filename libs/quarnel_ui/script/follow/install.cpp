// The follow functions of the interface: FollowUnit and FollowByName queue requests that the game
// side's follow logic resolves (a token, or a search by name). Texts are read as every unit
// function reads them; the token is not checked here.
#include "quarnel_ui/script/follow/follow.hpp"

#include <string>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/follow/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/unit/bindings.hpp"

namespace quarnel_ui::script::follow {

namespace follow_detail {

// The exact flag: false when missing, nil, false or the number 0; a boolean as itself; any other
// value (a non-zero number, NaN, a string, a table, a function) true.
bool follow_exact_flag(lua_State* L, int index) {
    if (lua_gettop(L) < index) return false;
    switch (lua_type(L, index)) {
        case LUA_TNIL: return false;
        case LUA_TBOOLEAN: return lua_toboolean(L, index) != 0;
        case LUA_TNUMBER: return lua_tonumber(L, index) != 0;  // NaN compares unequal: true
        default: return true;
    }
}

int follow_unit(lua_State* L) {
    std::string token = unit::bindings::text_arg(L, 1);
    model::borrow_mut(L)->follow_requests.push_back(FollowRequest{FollowRequest::Unit{std::move(token)}});
    return 0;
}

int follow_by_name(lua_State* L) {
    std::string name = unit::bindings::text_arg(L, 1);
    const bool exact = follow_exact_flag(L, 2);
    model::borrow_mut(L)->follow_requests.push_back(FollowRequest{FollowRequest::ByName{std::move(name), exact}});
    return 0;
}

}  // namespace follow_detail

Step install(lua_State* L) {
    const GlobalFunction functions[] = {
        {"FollowUnit", &follow_detail::follow_unit},
        {"FollowByName", &follow_detail::follow_by_name},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::follow

namespace quarnel_ui::script {

std::vector<follow::FollowRequest> UiScript::take_follow_requests() {
    return std::exchange(model_mut()->follow_requests, {});
}

}  // namespace quarnel_ui::script
