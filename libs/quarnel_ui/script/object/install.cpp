// The object system's install step, the frame method table and the global functions it sets.
#include "quarnel_ui/script/object.hpp"

#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object/hot_tables.hpp"
#include "quarnel_ui/script/object/modules.hpp"

namespace quarnel_ui::script::object {

namespace object_install_detail {

constexpr std::string_view create_frame_usage =
    "Usage: CreateFrame(\"frameType\" [, \"name\"] [, parent] [, \"template\"])";

// Only a string or a number passes as the kind, since Lua converts between the two; a missing
// argument, nil or a table gets the usage text.
int create_frame_global(lua_State* L) {
    const int kind_type = lua_type(L, 1);
    if (kind_type != LUA_TSTRING && kind_type != LUA_TNUMBER) raise(L, create_frame_usage);
    // The conversion works on a copy because lua_tolstring turns a number into a string in place,
    // which would change the caller's argument.
    lua_pushvalue(L, 1);
    size_t length = 0;
    const char* bytes = lua_tolstring(L, -1, &length);
    const std::string kind(bytes, length);
    // The bytes are already held in `kind`, so the copy can go. It has to go: after
    // CreateFrame("Button") it would sit at index 2 and be read as the frame's name.
    lua_pop(L, 1);
    if (!binding_abi::is_utf8(kind)) raise(L, "CreateFrame(): bad argument #1 (invalid UTF-8 text)");
    // Indexes 2 to 4 are name, parent and template; the ones the script left out read as
    // LUA_TNONE. On success the new frame's wrapper is on top, and that is the one result.
    value_or_raise(L, create_frame(L, kind, 2, 3, 4));
    return 1;
}

int screen_width_global(lua_State* L) {
    float width = 0;
    {
        const model::ModelRef model = model::borrow(L);
        width = model->screen.right - model->screen.left;
    }
    lua_pushnumber(L, width);
    return 1;
}

// Top minus bottom, because y grows upwards in screen coordinates.
int screen_height_global(lua_State* L) {
    float height = 0;
    {
        const model::ModelRef model = model::borrow(L);
        height = model->screen.top - model->screen.bottom;
    }
    lua_pushnumber(L, height);
    return 1;
}

int cursor_position_global(lua_State* L) {
    // The position is copied out so that the model borrow ends before the two results are pushed.
    std::array<float, 2> pointer{};
    {
        const model::ModelRef model = model::borrow(L);
        pointer = model->pointer;
    }
    lua_pushnumber(L, pointer[0]);
    lua_pushnumber(L, pointer[1]);
    return 2;
}

// One body for the three modifier queries; the upvalue says which key (0 shift, 1 control, 2 alt).
int modifier_down_global(lua_State* L) {
    const auto which = static_cast<int>(lua_tointeger(L, lua_upvalueindex(1)));
    bool down = false;
    {
        const model::ModelRef model = model::borrow(L);
        // Any upvalue other than 0 or 1 reads the alt key.
        down = which == 0 ? model->modifiers.shift : which == 1 ? model->modifiers.control : model->modifiers.alt;
    }
    if (down) {
        // Scripts get 1 or nil here, not a boolean.
        lua_pushnumber(L, 1);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// Shrinks a frame on screens narrower than 4:3 by calling its own SetScale. The three checks go
// from general to specific, each with its own message: a table, a table with an id, an id that
// belongs to a frame.
int setup_fullscreen_scale_global(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTABLE) raise(L, "Usage: SetupFullscreenScale(frame)");
    if (!decode_id(L, 1)) raise(L, "SetupFullscreenScale(): Couldn't find 'this' in frame object");
    if (!frame_handle_of(L, 1)) raise(L, "SetupFullscreenScale(): Wrong object type, expected frame");
    float scale = 1.0f;
    {
        const model::ModelRef model = model::borrow(L);
        const float width = model->screen.right - model->screen.left;
        const float height = model->screen.top - model->screen.bottom;
        // A 1280 by 1024 screen gives 0.75 * 1280 / 1024 = 0.9375; a 1920 by 1080 one gives 1.33,
        // which the next line caps at 1.
        const float wanted = 0.75f * width / height;
        // A screen of zero width and height divides 0 by 0, and that NaN becomes 1.
        scale = std::isnan(wanted) ? 1.0f : std::fmin(wanted, 1.0f);
    }
    lua_settop(L, 1);
    // The lookup honours metatables and comes after the model borrow has ended, since the function
    // found may be a script's own and may need the model itself.
    lua_getfield(L, 1, "SetScale");
    if (lua_type(L, -1) != LUA_TFUNCTION)
        raise(L, fmt::format("attempt to call a {} value (function 'SetScale')", luaL_typename(L, -1)));
    lua_pushvalue(L, 1);
    lua_pushnumber(L, scale);
    if (lua_pcall(L, 2, 0, 0) != 0) {
        size_t length = 0;
        // An error object that is neither a string nor a number gives null here, so a fixed text
        // is raised in its place.
        const char* text = lua_tolstring(L, -1, &length);
        raise(L, text != nullptr ? std::string_view(text, length) : std::string_view("(error object is not a string)"));
    }
    return 0;
}

// Runs the steps in the order given and stops at the first failure; what earlier steps installed
// stays in place.
Step run_system_steps(lua_State* L, std::span<const modules::SystemStep> steps) {
    for (const modules::SystemStep& step : steps) {
        if (Step done = step.install(L); !done) return done;
    }
    return {};
}

}  // namespace object_install_detail

Step install_frame_methods(lua_State* L) {
    // An installer's failure cannot be returned through the lambda, so it is carried out in
    // `outcome`, while `ran` holds what `protect` itself reports.
    Step outcome;
    Step ran = protect(L, [&outcome](lua_State* state) {
        lua_newtable(state);
        const int methods = lua_gettop(state);
        for (const modules::MethodInstaller& installer : modules::frame_method_installers()) {
            if (Step done = installer.install(state, methods); !done) {
                outcome = std::move(done);
                return;
            }
            // Drops whatever an installer left behind, so each one starts with the method table on
            // top and the final lua_setfield stores that table. After a failed installer the table
            // is never stored.
            lua_settop(state, methods);
        }
        lua_setfield(state, LUA_REGISTRYINDEX, frame_methods_key);
    });
    if (!ran) return ran;
    return outcome;
}

Step install(lua_State* L) {
    using namespace object_install_detail;
    // 1. The wrapper cache and the handler store.
    Step tables = protect(L, [](lua_State* state) {
        lua_newtable(state);
        store_hot_table(state, HotTable::Wrappers);
        lua_newtable(state);
        lua_setfield(state, LUA_REGISTRYINDEX, scripts_key);
    });
    if (!tables) return tables;
    // 2 to 5. The shared-method registry, the frame methods, the region and widget methods and the
    // shared methods, each module in its place.
    if (Step before = run_system_steps(L, modules::before_frame_methods()); !before) return before;
    // A failure in any stage returns at once, so the stages after it do not run and the globals
    // further down are not set.
    if (Step methods = install_frame_methods(L); !methods) return methods;
    if (Step after = run_system_steps(L, modules::after_frame_methods()); !after) return after;
    // 6 to 8. The metatable cache, the plain frame metatable and the globals.
    Step outcome;
    Step ran = protect(L, [&outcome](lua_State* state) {
        lua_newtable(state);
        store_hot_table(state, HotTable::FrameMetaByKind);
        if (Step meta = frame_meta_for(state, std::nullopt); !meta) {
            outcome = std::move(meta);
            return;
        }
        // Each lua_setfield pops a value, so the metatable is doubled first; the registry and the
        // global then name the same table.
        lua_pushvalue(state, -1);
        lua_setfield(state, LUA_REGISTRYINDEX, frame_meta_key);
        lua_setfield(state, LUA_GLOBALSINDEX, frame_meta_global);

        lua_register(state, "CreateFrame", &create_frame_global);
        lua_register(state, "GetScreenWidth", &screen_width_global);
        lua_register(state, "GetScreenHeight", &screen_height_global);
        lua_register(state, "SetupFullscreenScale", &setup_fullscreen_scale_global);
        lua_register(state, "GetCursorPosition", &cursor_position_global);
        // The order must match the numbers modifier_down_global tests, because the loop index
        // becomes the closure's upvalue.
        constexpr const char* modifier_names[] = {"IsShiftKeyDown", "IsControlKeyDown", "IsAltKeyDown"};
        for (int which = 0; which < 3; ++which) {
            lua_pushinteger(state, which);
            lua_pushcclosure(state, &modifier_down_global, 1);
            lua_setfield(state, LUA_GLOBALSINDEX, modifier_names[which]);
        }
    });
    if (!ran) return ran;
    return outcome;
}

}  // namespace quarnel_ui::script::object
