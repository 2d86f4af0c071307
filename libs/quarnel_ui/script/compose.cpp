// Builds a host: the composition of the interface state from every feature's install step, its
// tick passes and its keyboard routes. Kept apart from the host's own source so that the host does
// not include every feature it installs.
#include "quarnel_ui/script.hpp"

#include <utility>

#include <lua.hpp>

#include "engine/core/fatal.hpp"
#include "quarnel_ui/script/editbox/flush.hpp"
#include "quarnel_ui/script/editbox/input.hpp"
#include "quarnel_ui/script/host/budget.hpp"
#include "quarnel_ui/script/host/install_table.hpp"
#include "quarnel_ui/script/host/state.hpp"
#include "quarnel_ui/script/input.hpp"
#include "quarnel_ui/script/keyboard/keyboard.hpp"
#include "quarnel_ui/script/measure/lines.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

namespace uiscript_detail {

// Opens every standard library of 5.1 but debug; the sandbox later takes away what the dialect lacks.
void open_host_libraries(lua_State* L) {
    static constexpr luaL_Reg libraries[] = {
        {"", luaopen_base},          {LUA_LOADLIBNAME, luaopen_package}, {LUA_TABLIBNAME, luaopen_table},
        {LUA_IOLIBNAME, luaopen_io}, {LUA_OSLIBNAME, luaopen_os},        {LUA_STRLIBNAME, luaopen_string},
        {LUA_MATHLIBNAME, luaopen_math},
    };
    for (const luaL_Reg& library : libraries) {  // as luaL_openlibs does, less the debug library
        lua_pushcfunction(L, library.func);
        lua_pushstring(L, library.name);
        lua_call(L, 1, 0);
    }
}

}  // namespace uiscript_detail

std::expected<UiScript, LuaError> UiScript::create() { return create_with_steps(host::install_steps()); }

std::expected<UiScript, LuaError> UiScript::create_with_steps(std::span<const host::InstallStep> steps) {
    auto state = std::make_unique<host::LuaState>();
    if (!*state) engine::fatal("interface Lua state could not be created");
    lua_State* L = state->get();
    Step opened = protect(L, [](lua_State* fresh) {
        uiscript_detail::open_host_libraries(fresh);
        model::install_model(fresh, std::make_unique<model::Model>());
    });
    if (!opened) return std::unexpected(std::move(opened.error()));
    {
        host::LuaEntry entry(L);
        if (Step installed = host::run_install_steps(L, steps); !installed) {
            return std::unexpected(std::move(installed.error()));
        }
    }
    // The message frames' ageing counts the rows of their viewports.
    measure::install_viewport_rows_step();
    // Edit boxes flush their change events and blink in the tick's OnUpdate pass.
    editbox::flush::install_tick_step();
    const uint64_t session = NEXT_SESSION.fetch_add(1);
    UiScript host(std::move(state), session);
    // What the keyboard walk leaves goes to the focused edit box.
    input::Routes routes;
    editbox::fill_routes(routes);
    keyboard::fill_routes(routes);
    host.set_input_routes(std::move(routes));
    return host;
}

}  // namespace quarnel_ui::script
