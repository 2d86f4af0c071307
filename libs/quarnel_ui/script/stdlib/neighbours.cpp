// Least stand-in for the zone-text module: every zone text is empty and there is no PvP info.
#include "quarnel_ui/script/stdlib/neighbours.hpp"

#include <lua.hpp>

namespace quarnel_ui::script {

namespace {

int stdlib_empty_text(lua_State* L) {
    lua_pushliteral(L, "");
    return 1;
}

int stdlib_no_pvp_info(lua_State* L) {
    lua_pushnil(L);
    return 1;
}

}  // namespace

Step zone_text::install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        for (const char* name : {"GetZoneText", "GetRealZoneText", "GetSubZoneText", "GetMinimapZoneText"}) {
            lua_pushcfunction(state, stdlib_empty_text);
            lua_setglobal(state, name);
        }
        lua_pushcfunction(state, stdlib_no_pvp_info);
        lua_setglobal(state, "GetZonePVPInfo");
    });
}

}  // namespace quarnel_ui::script
