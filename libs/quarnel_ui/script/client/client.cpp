// Build, locale, realm and client functions and their facade operations.
#include "quarnel_ui/script/client/client.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/cvars/cvars.hpp"
#include "quarnel_ui/script/host/chunk.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/stdlib.hpp"

namespace quarnel_ui::script::client {

namespace client_detail {

int get_locale(lua_State* L) {
    lua_pushliteral(L, "enUS");
    return 1;
}
// Answers the platform questions for Mac and Linux. nil tests false in Lua and the 1 from push_one
// tests true, so scripts see a Windows client.
int push_nil(lua_State* L) {
    lua_pushnil(L);
    return 1;
}
int push_one(lua_State* L) {
    lua_pushnumber(L, 1);
    return 1;
}
int nothing(lua_State*) { return 0; }
int nothing_european_numbers(lua_State*) { return 0; }
int nothing_layout_mode(lua_State*) { return 0; }
int nothing_console_key(lua_State*) { return 0; }

// Starts nothing itself: it adds one to a count that the game side collects through
// take_opening_cinematic_asks. request_time_played works the same way with its own count.
int opening_cinematic(lua_State* L) {
    ++model::borrow_mut(L)->client_state->opening_cinematic_asks;
    return 0;
}
int request_time_played(lua_State* L) {
    ++model::borrow_mut(L)->client_state->played_time_asks;
    return 0;
}

// The level truncated toward zero and clamped to 32 bits; NaN gives 0.
int32_t debug_level_of(double x) {
    // NaN must be caught first: both range comparisons are false for it, and converting it to an
    // integer is undefined.
    if (std::isnan(x)) return 0;
    // The limits are tested before the cast because an out-of-range conversion is undefined too.
    // 3e9 gives 2147483647, and -2.7 passes both tests and becomes -2.
    if (x >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (x <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

// Sets the level when given one and returns the level now in force. An absent argument, nil or
// false only reads it. Numeric strings count as numbers, so "3" sets 3, while true or other text
// sets 0.
int framexml_debug(lua_State* L) {
    std::optional<int32_t> level;
    if (lua_gettop(L) >= 1 && !lua_isnil(L, 1) && !(lua_isboolean(L, 1) && !lua_toboolean(L, 1)))
        level = lua_isnumber(L, 1) ? debug_level_of(lua_tonumber(L, 1)) : 0;
    int32_t now = 0;
    {
        // The write and the read share one borrow, which ends with this block before the result is
        // pushed.
        model::ModelMut model = model::borrow_mut(L);
        if (level) model->framexml_debug = *level;
        now = model->framexml_debug;
    }
    lua_pushinteger(L, now);
    return 1;
}

// All three results are strings, the build number included, so a script must convert it before
// comparing it with a number.
int get_build_info(lua_State* L) {
    lua_pushliteral(L, "1.12.1");
    lua_pushliteral(L, "5875");
    lua_pushliteral(L, "Sep 19 2006");
    return 3;
}

// A failing script does not raise in the caller: its error is recorded in the model and RunScript
// returns normally. Arguments that are neither text nor a number, and empty text, do nothing.
int run_script(lua_State* L) {
    if (lua_gettop(L) < 1 || (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER)) return 0;
    // Lua's own coercion: a number becomes its text in place, as tostring would give it.
    size_t len = 0;
    const char* bytes = lua_tolstring(L, 1, &len);
    // A copy of the bytes with their length, so embedded zero bytes are kept and the text does not
    // depend on Lua's memory while the chunk runs. No borrow is held during the run either,
    // because the script may call functions that borrow the model themselves.
    const std::string text(bytes, len);
    if (text.empty()) return 0;
    // The text's bytes as they are (a bytecode chunk is still refused).
    if (Step ran = host::run_text(L, text, binding_abi::lossy_utf8(text)); !ran)
        model::borrow_mut(L)->record_script_error(stdlib::lua_message(ran.error()));
    return 0;
}

int get_realm_name(lua_State* L) {
    // The string is copied so that the borrow ends with this statement, before lua_pushlstring
    // allocates and possibly raises. get_bind_location does the same.
    const std::string name = model::borrow(L)->client_state->realm_name;
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}
int get_bind_location(lua_State* L) {
    const std::string location = model::borrow(L)->client_state->bind_location;
    lua_pushlstring(L, location.data(), location.size());
    return 1;
}
int get_framerate(lua_State* L) {
    lua_pushnumber(L, model::borrow(L)->client_state->framerate);
    return 1;
}

}  // namespace client_detail

Step install(lua_State* L) {
    using namespace client_detail;
    // Registering allocates and can raise a Lua error, so the loop runs inside protect and the
    // outcome is returned as the Step.
    return protect(L, [](lua_State* state) {
        const std::pair<const char*, lua_CFunction> globals[] = {
            {"GetLocale", &get_locale},
            {"IsMacClient", &push_nil},
            {"IsWindowsClient", &push_one},
            {"IsLinuxClient", &push_nil},
            {"GetDebugStats", &nothing},
            {"OpeningCinematic", &opening_cinematic},
            {"SetEuropeanNumbers", &nothing_european_numbers},
            {"SetLayoutMode", &nothing_layout_mode},
            {"SetConsoleKey", &nothing_console_key},
            {"FrameXML_Debug", &framexml_debug},
            {"GetBuildInfo", &get_build_info},
            {"RunScript", &run_script},
            {"GetRealmName", &get_realm_name},
            {"RequestTimePlayed", &request_time_played},
            {"GetBindLocation", &get_bind_location},
            {"GetFramerate", &get_framerate},
        };
        for (const auto& [name, fn] : globals) {
            lua_pushcfunction(state, fn);
            lua_setglobal(state, name);
        }
    });
}

}  // namespace quarnel_ui::script::client

namespace quarnel_ui::script {

void UiScript::set_framerate(double fps) { model_mut()->client_state->framerate = fps; }

void UiScript::set_realm_name(std::string_view name) {
    model::ModelMut model = model_mut();
    if (model->client_state->realm_name != name) model->client_state->realm_name = std::string(name);
    // Passed on even when the stored name was already equal, so the variable is set on each call.
    // It receives the model already borrowed here instead of borrowing again.
    cvars::set_from_engine(*model, "realmName", name);
}

void UiScript::set_bind_location(std::string_view location) {
    model::ModelMut model = model_mut();
    if (model->client_state->bind_location != location) model->client_state->bind_location = std::string(location);
}

void UiScript::set_player_record(const client::PlayerRecord& record) {
    // A record without a name is ignored, leaving the earlier record in place.
    if (record.name.empty()) return;
    model::ModelMut model = model_mut();
    if (!(model->player_record == record)) model->player_record = record;
}

// Reads and clears the count under one borrow, so each request is handed over once: after three
// asks this returns 3, then 0.
uint32_t UiScript::take_played_time_asks() { return std::exchange(model_mut()->client_state->played_time_asks, 0u); }

uint32_t UiScript::take_opening_cinematic_asks() {
    return std::exchange(model_mut()->client_state->opening_cinematic_asks, 0u);
}

}  // namespace quarnel_ui::script
