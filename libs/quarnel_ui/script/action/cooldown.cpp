/*
 * Puts a cooldown answer on the Lua stack as start, duration and enable, the order scripts receive
 * them.
 */
#include "quarnel_ui/script/action/cooldown.hpp"

#include <lua.hpp>

namespace quarnel_ui::script::action {

int push_cooldown(lua_State* L, const CooldownAnswer& answer) {
    lua_pushnumber(L, answer.start);
    lua_pushnumber(L, answer.duration);
    lua_pushinteger(L, answer.enable);
    return 3;
}

}  // namespace quarnel_ui::script::action
