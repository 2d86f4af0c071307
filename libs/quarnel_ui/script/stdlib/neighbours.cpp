// Least stand-ins for the clock and zone-text modules: GetTime counts seconds from installation on
// the steady clock, GetGameTime reads the UTC wall clock, and the zone texts are empty.
#include "quarnel_ui/script/stdlib/neighbours.hpp"

#include <chrono>

#include <lua.hpp>

#include "quarnel_ui/civil.hpp"

namespace quarnel_ui::script {

namespace {

double stdlib_steady_seconds() {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

int stdlib_get_time(lua_State* L) {
    lua_pushnumber(L, stdlib_steady_seconds() - lua_tonumber(L, lua_upvalueindex(1)));
    return 1;
}

int stdlib_get_game_time(lua_State* L) {
    const std::uint64_t now = civil::unix_seconds() % 86'400;
    lua_pushnumber(L, static_cast<lua_Number>(now / 3600));
    lua_pushnumber(L, static_cast<lua_Number>((now % 3600) / 60));
    return 2;
}

int stdlib_empty_text(lua_State* L) {
    lua_pushliteral(L, "");
    return 1;
}

int stdlib_no_pvp_info(lua_State* L) {
    lua_pushnil(L);
    return 1;
}

}  // namespace

Step clock::install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        lua_pushnumber(state, stdlib_steady_seconds());
        lua_pushcclosure(state, stdlib_get_time, 1);
        lua_setglobal(state, "GetTime");
        lua_pushcfunction(state, stdlib_get_game_time);
        lua_setglobal(state, "GetGameTime");
    });
}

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
