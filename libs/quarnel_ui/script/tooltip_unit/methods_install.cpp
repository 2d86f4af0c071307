// GameTooltip:SetUnit(unit): the unit tooltip on any tooltip frame.
#include "quarnel_ui/script/tooltip_unit/methods.hpp"

#include <expected>
#include <string>

#include <lua.hpp>

#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/tooltip_unit/tooltip_unit.hpp"
#include "quarnel_ui/script/unit/resolve.hpp"

namespace quarnel_ui::script::tooltip_unit {

namespace unit_methods_detail {

// A stack index that stays valid while more values are pushed.
int absolute_stack_index(lua_State* L, int index) {
    return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + index + 1;
}

// 1 when a unit was shown, nil when the token names none; a bad token raises the token check's error.
int set_unit(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTABLE) object::raise(L, object::table_expected(L, 1));
    const std::string token = object::text_argument(L, 2);
    if (auto checked = unit::check_unit_token(token); !checked) object::raise(L, checked.error());
    const std::expected<bool, LuaError> shown = render_unit(L, 1, token);
    if (!shown) object::raise(L, shown.error());
    if (*shown)
        lua_pushnumber(L, 1);
    else
        lua_pushnil(L);
    return 1;
}

// Sets the methods into the table passed as the one argument (run through lua_pcall, so that the
// table at the caller's stack index reaches the protected body).
int set_unit_methods_into(lua_State* L) {
    constexpr object::Method unit_methods[] = {{"SetUnit", &set_unit}};
    object::set_methods(L, 1, unit_methods);
    return 0;
}

}  // namespace unit_methods_detail

Step install_methods(lua_State* L, int methods) {
    const int table = unit_methods_detail::absolute_stack_index(L, methods);
    lua_pushcfunction(L, &unit_methods_detail::set_unit_methods_into);
    lua_pushvalue(L, table);
    return pcall_step(L, 1, 0);
}

}  // namespace quarnel_ui::script::tooltip_unit
