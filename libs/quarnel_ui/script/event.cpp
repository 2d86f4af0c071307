// Event and handler dispatch with the 1.12 calling convention. Each handler call takes the model
// only for the look-ups around it; the walk over an event's registered frames keeps a cursor that
// survives the lists changing under it, because handlers register and unregister freely.
#include "quarnel_ui/script/event.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <lua.hpp>

#include "quarnel_ui/script/collect.hpp"
#include "quarnel_ui/script/handler_prof.hpp"
#include "quarnel_ui/script/host/budget.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::event {

namespace event_detail {

constexpr size_t tap_limit = 4096;
constexpr std::array<const char*, 16> fixed_arg_names{"arg1",  "arg2",  "arg3",  "arg4",  "arg5",  "arg6",
                                                "arg7",  "arg8",  "arg9",  "arg10", "arg11", "arg12",
                                                "arg13", "arg14", "arg15", "arg16"};

std::string error_text_at(lua_State* L, int index) {
    size_t length = 0;
    if (const char* text = lua_tolstring(L, index, &length)) return std::string(text, length);
    return "(error object is not a string)";
}

// The trampoline's upvalues: the names of the globals it saves and sets, made Lua strings once per
// interpreter so that a handler call hashes none of them again ("this", "event", "arg1" … "arg16").
constexpr int kThisName = 1;
constexpr int kEventName = 2;
constexpr int kFirstArgName = 3;
constexpr int kNameUpvalues = 2 + int(fixed_arg_names.size());

// Pushes the name of the global that carries argument `i` (1-based): an upvalue while the fixed
// names last, else a fresh string.
void push_arg_name(lua_State* L, int i) {
    if (i <= int(fixed_arg_names.size())) {
        lua_pushvalue(L, lua_upvalueindex(kFirstArgName + i - 1));
    } else {
        const std::string name = arg_name(size_t(i));
        lua_pushlstring(L, name.data(), name.size());
    }
}

// globals[name] with the name on top of the stack: the same look-up as lua_getglobal.
void get_named_global(lua_State* L) { lua_gettable(L, LUA_GLOBALSINDEX); }
// globals[name] = value with [name, value] on top of the stack: the same store as lua_setglobal.
void set_named_global(lua_State* L) { lua_settable(L, LUA_GLOBALSINDEX); }

// Stack: 1 whether an event name is given, 2 the event name, 3 the frame wrapper, 4 the handler,
// then its arguments. Saves the globals, sets them, calls the handler in protected mode, restores
// them, and raises the handler's error again once everything is back.
int invoke_trampoline(lua_State* L) {
    const int nargs = lua_gettop(L) - 4;
    // The saved globals and the copies pushed to set them: twice the arguments and a few more.
    luaL_checkstack(L, 2 * nargs + 8, "too many handler arguments");
    const bool has_event = lua_toboolean(L, 1) != 0;

    const int saved = lua_gettop(L) + 1;  // this, event, arg1 … argN
    lua_pushvalue(L, lua_upvalueindex(kThisName));
    get_named_global(L);
    lua_pushvalue(L, lua_upvalueindex(kEventName));
    get_named_global(L);
    for (int i = 1; i <= nargs; ++i) {
        push_arg_name(L, i);
        get_named_global(L);
    }

    lua_pushvalue(L, lua_upvalueindex(kThisName));
    lua_pushvalue(L, 3);
    set_named_global(L);
    if (has_event) {
        lua_pushvalue(L, lua_upvalueindex(kEventName));
        lua_pushvalue(L, 2);
        set_named_global(L);
    }
    for (int i = 1; i <= nargs; ++i) {
        push_arg_name(L, i);
        lua_pushvalue(L, 4 + i);
        set_named_global(L);
    }

    lua_pushvalue(L, 4);
    const int status = lua_pcall(L, 0, 0, 0);
    const int error_index = lua_gettop(L);

    lua_pushvalue(L, lua_upvalueindex(kThisName));
    lua_pushvalue(L, saved);
    set_named_global(L);
    lua_pushvalue(L, lua_upvalueindex(kEventName));
    lua_pushvalue(L, saved + 1);
    set_named_global(L);
    for (int i = 1; i <= nargs; ++i) {
        push_arg_name(L, i);
        lua_pushvalue(L, saved + 1 + i);
        set_named_global(L);
    }

    if (status != 0) {
        lua_pushvalue(L, error_index);
        return lua_error(L);
    }
    return 0;
}

// The registry's key of the interpreter's one trampoline closure.
const char kTrampolineKey = 0;

// Pushes the trampoline closure, made with its name upvalues on the interpreter's first handler call.
void push_trampoline(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kTrampolineKey));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_isfunction(L, -1)) return;
    lua_pop(L, 1);
    luaL_checkstack(L, kNameUpvalues + 2, "too many handler arguments");
    lua_pushliteral(L, "this");
    lua_pushliteral(L, "event");
    for (const char* name : fixed_arg_names) lua_pushstring(L, name);
    lua_pushcclosure(L, invoke_trampoline, kNameUpvalues);
    lua_pushlightuserdata(L, const_cast<char*>(&kTrampolineKey));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Pushes the frame's handler function and returns true, or pushes nothing and returns false.
// A missing registry table is an error (raised).
bool push_handler(lua_State* L, ids::ScriptId frame_id, std::string_view handler) {
    push_handler_registry(L);
    lua_rawgeti(L, -1, int(frame_id));
    if (!lua_istable(L, -1)) {
        lua_pop(L, 2);
        return false;
    }
    lua_pushlstring(L, handler.data(), handler.size());
    lua_rawget(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 3);
        return false;
    }
    lua_replace(L, -3);
    lua_pop(L, 1);
    return true;
}

}  // namespace event_detail

void push_handler_registry(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, object::scripts_key);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_pushstring(L, "quarnel: the handler registry __quarnel_scripts is missing");
    lua_error(L);
}

std::string arg_name(size_t n) {
    if (n >= 1 && n <= event_detail::fixed_arg_names.size()) return event_detail::fixed_arg_names[n - 1];
    return "arg" + std::to_string(n);
}

Step invoke_with_globals(lua_State* L, std::optional<std::string_view> event, int nargs) {
    host::LuaEntry entry(L);
    const int base = lua_gettop(L) - nargs - 2;  // below the wrapper
    luaL_checkstack(L, 4, "too many handler arguments");
    event_detail::push_trampoline(L);
    lua_insert(L, base + 1);
    lua_pushboolean(L, event.has_value());
    lua_insert(L, base + 2);
    if (event) {
        lua_pushlstring(L, event->data(), event->size());
    } else {
        lua_pushnil(L);
    }
    lua_insert(L, base + 3);
    if (lua_pcall(L, nargs + 4, 0, 0) == 0) return {};
    std::string message = event_detail::error_text_at(L, -1);
    lua_settop(L, base);
    return std::unexpected(LuaError{std::move(message)});
}

Step fire(lua_State* L, ids::ScriptId frame_id, std::string_view handler, std::optional<std::string_view> event,
          int nargs) {
    const int base = lua_gettop(L) - nargs;
    luaL_checkstack(L, 6, "too many handler arguments");
    if (!event_detail::push_handler(L, frame_id, handler)) {
        lua_settop(L, base);
        return {};
    }
    if (Step wrapper = object::frame_wrapper(L, frame_id); !wrapper) {
        lua_settop(L, base);
        return wrapper;
    }
    // [args…, handler, wrapper] becomes [wrapper, handler, args…].
    lua_insert(L, base + 1);
    lua_insert(L, base + 2);
    // Timed only once some host profiles; the timing closes when the call returns, raising or not.
    handler_prof::Fire timing = handler_prof::profiling_armed() ? handler_prof::Fire::open(L, frame_id, handler)
                                                                : handler_prof::Fire{};
    return invoke_with_globals(L, event, nargs);
}

Step fire_values(lua_State* L, ids::ScriptId frame_id, std::string_view handler,
                 std::optional<std::string_view> event, std::span<const types::ScriptValue> args) {
    Step result;
    Step protected_run = protect(L, [&](lua_State* state) {
        luaL_checkstack(state, int(std::min<size_t>(args.size(), 1'000'000)) + 8, "too many handler arguments");
        for (const types::ScriptValue& value : args) value.into_lua(state);
        result = fire(state, frame_id, handler, event, int(args.size()));
    });
    if (!protected_run) return protected_run;
    return result;
}

bool has_widget_handler(lua_State* L, ids::ScriptId frame_id, std::string_view handler) {
    bool found = false;
    Step looked = protect(L, [&](lua_State* state) { found = event_detail::push_handler(state, frame_id, handler); });
    return looked && found;
}

Step fire_update_handler(lua_State* L, ids::ScriptId frame_id, float elapsed) {
    const types::ScriptValue argument(static_cast<double>(elapsed));
    return fire_values(L, frame_id, "OnUpdate", std::nullopt, std::span<const types::ScriptValue>(&argument, 1));
}

Step fire_widget_handler(lua_State* L, ids::ScriptId frame_id, std::string_view handler, int nargs) {
    return fire(L, frame_id, handler, std::nullopt, nargs);
}

Step fire_widget_handler(lua_State* L, ids::ScriptId frame_id, std::string_view handler,
                         std::span<const types::ScriptValue> args) {
    return fire_values(L, frame_id, handler, std::nullopt, args);
}

void fire_value_changed(lua_State* L, ids::ScriptId frame_id, std::optional<float> value) {
    if (!value) return;
    const types::ScriptValue argument(static_cast<double>(*value));
    Step fired = fire_widget_handler(L, frame_id, "OnValueChanged", std::span<const types::ScriptValue>(&argument, 1));
    if (!fired) model::borrow_mut(L)->record_script_error(std::move(fired.error().message));
}

void fire_global(lua_State* L, std::string_view name, std::span<const types::ScriptValue> args) {
    tick::fire_event_into(L, std::string(name), std::vector<types::ScriptValue>(args.begin(), args.end()));
}

}  // namespace quarnel_ui::script::event

namespace quarnel_ui::script::tick {

namespace dispatch_detail {

using widget::FrameHandle;

// One frame's "OnEvent": its id under the model (none for a dead frame), then the call without it.
void deliver(lua_State* L, FrameHandle frame, const std::string& name, const std::vector<types::ScriptValue>& args) {
    std::optional<ids::ScriptId> id;
    {
        model::ModelMut model = model::borrow_mut(L);
        if (model->arena.is_live(frame)) id = model->frame_id(frame);
    }
    if (!id) return;
    Step fired = event::fire_values(L, *id, "OnEvent", name, args);
    if (!fired) model::borrow_mut(L)->record_script_error(std::move(fired.error().message));
}

// The frames registered for the event, in list order. The frame noted to come next is looked for
// again after each handler; once a handler has unregistered it, this firing reaches no frame
// behind it.
void walk_registered(lua_State* L, const std::string& name, const std::vector<types::ScriptValue>& args) {
    std::optional<FrameHandle> cursor;
    {
        model::ModelRef model = model::borrow(L);
        auto found = model->event_frames.find(name);
        if (found == model->event_frames.end() || found->second.empty()) return;
        cursor = found->second.front();
    }
    size_t expected = 0;
    while (cursor) {
        std::optional<FrameHandle> following;
        {
            model::ModelRef model = model::borrow(L);
            auto found = model->event_frames.find(name);
            if (found == model->event_frames.end()) return;
            const std::vector<FrameHandle>& list = found->second;
            const std::optional<size_t> position = vossel_listener::position(list, *cursor, expected);
            if (!position) return;
            if (*position + 1 < list.size()) following = list[*position + 1];
            expected = *position + 1;
        }
        deliver(L, *cursor, name, args);
        cursor = following;
    }
}

// The frames registered for all events that are not in the event's own list, in list order; as
// above, the walk ends where a handler unregistered the frame noted to come next.
void walk_all_events(lua_State* L, const std::string& name, const std::vector<types::ScriptValue>& args) {
    std::optional<FrameHandle> cursor;
    {
        model::ModelRef model = model::borrow(L);
        if (model->all_event_frames.empty()) return;
        cursor = model->all_event_frames.front();
    }
    while (cursor) {
        std::optional<FrameHandle> following;
        bool skip = false;
        {
            model::ModelRef model = model::borrow(L);
            const std::vector<FrameHandle>& list = model->all_event_frames;
            const std::optional<size_t> position = vossel_listener::position(list, *cursor, 0);
            if (!position) return;
            if (*position + 1 < list.size()) following = list[*position + 1];
            auto own = model->event_frames.find(name);
            if (own != model->event_frames.end()) skip = std::ranges::find(own->second, *cursor) != own->second.end();
        }
        if (!skip) deliver(L, *cursor, name, args);
        cursor = following;
    }
}

}  // namespace dispatch_detail

void fire_event_into(lua_State* L, std::string name, std::vector<types::ScriptValue> args) {
    {
        model::ModelMut model = model::borrow_mut(L);
        if (model->event_tap && model->event_tap->size() < event::event_detail::tap_limit) {
            model->event_tap->emplace_back(name, args);
        }
    }
    dispatch_detail::walk_registered(L, name, args);
    dispatch_detail::walk_all_events(L, name, args);
}

}  // namespace quarnel_ui::script::tick
