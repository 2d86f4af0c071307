// Stand-ins until the worn-slot views and the spell tooltip's entry points are in.
#include <lua.hpp>

#include "quarnel_ui/script/tooltip_item/methods_sequence.hpp"

namespace quarnel_ui::script::tooltip_item::methods_detail {

void show_enchant_spell(lua_State*, uint32_t, const std::optional<std::string>&) {}

int lua_set_inventory_item(lua_State* L) {
    lua_pushnil(L);
    lua_pushnil(L);
    lua_pushnumber(L, 0);
    return 3;
}

}  // namespace quarnel_ui::script::tooltip_item::methods_detail
