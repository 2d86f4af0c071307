// The innkeeper's functions: CheckBinderDist answers the offer the game side stored (as a Lua
// boolean), ConfirmBinder counts a confirmation whether or not an offer waits.
#include "quarnel_ui/script/binder/binder.hpp"

#include <lua.hpp>

#include <array>

#include "quarnel_ui/script/counter.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::binder {

namespace binder_detail {

int confirm_binder(lua_State* L) {
    counter::count_up(model::borrow_mut(L)->binder_confirms);
    return 0;
}

int check_binder_dist(lua_State* L) {
    const bool pending = model::borrow(L)->binder_pending;
    lua_pushboolean(L, pending ? 1 : 0);
    return 1;
}

}  // namespace binder_detail

Step install(lua_State* L) {
    static constexpr std::array<GlobalFunction, 2> functions{{
        {"ConfirmBinder", &binder_detail::confirm_binder},
        {"CheckBinderDist", &binder_detail::check_binder_dist},
    }};
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::binder
