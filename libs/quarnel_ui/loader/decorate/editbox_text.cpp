#include "quarnel_ui/loader/decorate/editbox_text.hpp"

#include <lua.hpp>

#include <expected>

#include "quarnel_ui/script/editbox/text_region.hpp"

namespace quarnel_ui::loader::decor {

std::optional<LuaRef> editbox_own_text_region(lua_State* L, const LuaRef& editbox) {
    const int base = lua_gettop(L);
    editbox.push();
    if (lua_gettop(L) == base) return std::nullopt;
    if (!script::editbox::push_text_region_wrapper(L, base + 1)) {
        lua_settop(L, base);
        return std::nullopt;
    }
    LuaRef region = LuaRef::pop(L);
    lua_settop(L, base);
    return region;
}

script::Step adopt_editbox_text_region(lua_State* L, const LuaRef& editbox, const LuaRef& region) {
    const int base = lua_gettop(L);
    editbox.push();
    region.push();
    if (lua_gettop(L) != base + 2) {
        lua_settop(L, base);
        return std::unexpected(script::LuaError{"adopting an edit box text region needs the box and the region"});
    }
    script::Step adopted = script::editbox::adopt_text_region(L, base + 1, base + 2);
    lua_settop(L, base);
    return adopted;
}

}  // namespace quarnel_ui::loader::decor
