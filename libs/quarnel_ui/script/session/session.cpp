// Session verbs, the script clock and game time, the network statistics and the interface-error verb.
#include "quarnel_ui/script/session/session.hpp"

#include <utility>

#include <lua.hpp>

#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::session {

namespace session_detail {

// One function per verb, each appending its own request (the upvalue holds the request's byte).
int queue_request(lua_State* L) {
    const auto request = static_cast<SessionRequest>(lua_tointeger(L, lua_upvalueindex(1)));
    model::borrow_mut(L)->session_state->requests.push_back(request);
    return 0;
}

int in_cinematic(lua_State* L) {
    if (model::borrow(L)->session_state->in_cinematic)
        lua_pushinteger(L, 1);
    else
        lua_pushnil(L);
    return 1;
}

int get_net_stats(lua_State* L) {
    const uint32_t latency = model::borrow(L)->session_state->latency_ms;
    lua_pushnumber(L, 0);
    lua_pushnumber(L, 0);
    lua_pushnumber(L, latency);
    return 3;
}

int not_while_dead_error(lua_State* L) {
    model::borrow_mut(L)->session_state->ui_errors.emplace_back("ERR_PLAYER_DEAD");
    return 0;
}

}  // namespace session_detail

Step install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        const std::pair<const char*, SessionRequest> verbs[] = {
            {"Logout", SessionRequest::Logout},           {"Quit", SessionRequest::Quit},
            {"CancelLogout", SessionRequest::CancelLogout}, {"ForceQuit", SessionRequest::ForceQuit},
            {"ForceLogout", SessionRequest::ForceLogout}, {"ReloadUI", SessionRequest::ReloadUI},
            {"StopCinematic", SessionRequest::StopCinematic},
        };
        for (const auto& [name, request] : verbs) {
            lua_pushinteger(state, static_cast<lua_Integer>(request));
            lua_pushcclosure(state, &session_detail::queue_request, 1);
            lua_setglobal(state, name);
        }
        lua_pushcfunction(state, &session_detail::in_cinematic);
        lua_setglobal(state, "InCinematic");
    });
}

}  // namespace quarnel_ui::script::session

namespace quarnel_ui::script::clock {

namespace clock_detail {

// The stdlib installs the clock into bare states too (its own tests build them without a model);
// such a state reads the clock a fresh interpreter starts with.
int get_time(lua_State* L) {
    lua_pushnumber(L, model::has_model(L) ? model::borrow(L)->now : 0.0);
    return 1;
}

int get_game_time(lua_State* L) {
    uint32_t hour = 0;
    uint32_t minute = 0;
    if (model::has_model(L)) {
        const model::ModelRef model = model::borrow(L);
        hour = model->session_state->game_hour;
        minute = model->session_state->game_minute;
    }
    lua_pushnumber(L, static_cast<lua_Number>(hour));
    lua_pushnumber(L, static_cast<lua_Number>(minute));
    return 2;
}

}  // namespace clock_detail

Step install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        lua_pushcfunction(state, &clock_detail::get_time);
        lua_setglobal(state, "GetTime");
        lua_pushcfunction(state, &clock_detail::get_game_time);
        lua_setglobal(state, "GetGameTime");
    });
}

double now(lua_State* L) { return model::borrow(L)->now; }

}  // namespace quarnel_ui::script::clock

namespace quarnel_ui::script::net_stats {
Step install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        lua_pushcfunction(state, &session::session_detail::get_net_stats);
        lua_setglobal(state, "GetNetStats");
    });
}
}  // namespace quarnel_ui::script::net_stats

namespace quarnel_ui::script::ui_errors {
Step install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        lua_pushcfunction(state, &session::session_detail::not_while_dead_error);
        lua_setglobal(state, "NotWhileDeadError");
    });
}
}  // namespace quarnel_ui::script::ui_errors
