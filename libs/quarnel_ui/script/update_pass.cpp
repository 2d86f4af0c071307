// The update pass runs in protected calls of its own ("segments"); the handlers are called without
// a protected call each. A raising handler ends the segment: the error is recorded, the globals it
// left set are put back from a table that outlives the segment's stack, and the next segment goes
// on with the step after it, as if each step had been protected alone.
#include "quarnel_ui/script/update_pass.hpp"

#include <cstddef>
#include <string>
#include <utility>

#include <lua.hpp>

#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/handler_prof.hpp"
#include "quarnel_ui/script/host/budget.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::update_pass {

namespace update_pass_detail {

// The stack slots of a segment, which starts on an empty stack.
enum Slot : int {
    kScripts = 1,  // the handler registry; nil until the segment's first handler looks it up
    kWrappers,     // the wrapper cache; anything else makes each wrapper come from frame_wrapper
    kHandlerName,  // "OnUpdate"
    kThisName,     // then "event" and "arg1", in the order of the saved values
    kEventName,
    kArg1Name,
    kElapsed,
    kSavedThis,  // the globals as they were before the pass, while they are set for handlers
    kSavedEvent,
    kSavedArg1,
};
constexpr int kSavedGlobals = 3;  // this, event, arg1
constexpr int kSlots = kSavedArg1;

// What outlives one segment.
struct Pass {
    std::span<const collect::UpdateEntry> entries;
    float elapsed = 0;
    EditBoxStep edit_box_update = nullptr;
    size_t next = 0;
    int step = 0;  // of entries[next]: 0 its handler, 1 its edit box step, 2 done
    // `this` and `arg1` hold a handler's values, not the saved ones. The saved values are also
    // kept in the `saved` table (a registry reference) because a raising handler ends the segment
    // whose stack held them.
    bool set_for_handler = false;
    int saved = LUA_NOREF;
    bool tables_looked_up = false;  // in the current segment
};

void record(lua_State* L, const Step& step) {
    if (!step) model::borrow_mut(L)->record_script_error(step.error().message);
}

void push_slots(lua_State* L, float elapsed) {
    luaL_checkstack(L, kSlots + 8, "update pass");
    lua_pushnil(L);
    lua_pushnil(L);
    lua_pushliteral(L, "OnUpdate");
    lua_pushliteral(L, "this");
    lua_pushliteral(L, "event");
    lua_pushliteral(L, "arg1");
    lua_pushnumber(L, static_cast<double>(elapsed));
    for (int i = 0; i < kSavedGlobals; ++i) lua_pushnil(L);
}

// globals[name] = value, the same store as lua_setglobal; both are absolute indices.
void set_global(lua_State* L, int name_slot, int value_index) {
    lua_pushvalue(L, name_slot);
    lua_pushvalue(L, value_index);
    lua_settable(L, LUA_GLOBALSINDEX);
}

// Notes this, event and arg1 in the saved slots and the saved table, before a handler's are set.
void save_globals(lua_State* L, Pass& pass) {
    if (pass.saved == LUA_NOREF) {
        lua_createtable(L, kSavedGlobals, 0);
        pass.saved = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, pass.saved);
    const int table = lua_gettop(L);
    for (int i = 0; i < kSavedGlobals; ++i) {
        lua_pushvalue(L, kThisName + i);
        lua_gettable(L, LUA_GLOBALSINDEX);
        lua_pushvalue(L, -1);
        lua_replace(L, kSavedThis + i);
        lua_rawseti(L, table, i + 1);
    }
    lua_pop(L, 1);
    pass.set_for_handler = true;
}

// Puts this, event and arg1 back: from the saved slots, or from the saved table at the start of a
// segment after a raise. The mark goes first, so a raising store is not tried again and again.
void restore_globals(lua_State* L, Pass& pass, bool from_table) {
    pass.set_for_handler = false;
    if (from_table) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, pass.saved);
        for (int i = 0; i < kSavedGlobals; ++i) {
            lua_rawgeti(L, -1, i + 1);
            lua_replace(L, kSavedThis + i);
        }
        lua_pop(L, 1);
    }
    for (int i = 0; i < kSavedGlobals; ++i) set_global(L, kThisName + i, kSavedThis + i);
}

void look_up_tables(lua_State* L) {
    event::push_handler_registry(L);
    lua_replace(L, kScripts);
    lua_getfield(L, LUA_REGISTRYINDEX, object::wrappers_key);
    lua_replace(L, kWrappers);
}

// Pushes the frame's wrapper, from the cache or made by frame_wrapper; a failure is recorded and
// pushes nothing.
bool push_wrapper(lua_State* L, ids::ScriptId id) {
    if (lua_istable(L, kWrappers)) {
        lua_rawgeti(L, kWrappers, int(id));
        if (lua_istable(L, -1)) return true;
        lua_pop(L, 1);
    }
    const Step wrapper = object::frame_wrapper(L, id);
    record(L, wrapper);
    return wrapper.has_value();
}

// The frame's "OnUpdate" with `this` and `arg1` set for it; nothing when it has none. The
// handler's error raises through the segment.
void call_update(lua_State* L, Pass& pass, ids::ScriptId id) {
    if (!pass.tables_looked_up) {
        look_up_tables(L);
        pass.tables_looked_up = true;
    }
    lua_rawgeti(L, kScripts, int(id));
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushvalue(L, kHandlerName);
    lua_rawget(L, -2);
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 2);
        return;
    }
    lua_replace(L, -2);
    const int handler = lua_gettop(L);
    if (!push_wrapper(L, id)) {
        lua_settop(L, handler - 1);
        return;
    }
    if (!pass.set_for_handler) save_globals(L, pass);
    set_global(L, kThisName, handler + 1);
    set_global(L, kArg1Name, kElapsed);
    lua_pop(L, 1);
    {
        // Timed only once some host profiles; the timing closes when the call returns or raises.
        handler_prof::Fire timing =
            handler_prof::profiling_armed() ? handler_prof::Fire::open(L, id, "OnUpdate") : handler_prof::Fire{};
        lua_call(L, 0, 0);
    }
    // The next handler sees `event` as it was before the pass, whatever this one did with it.
    lua_pushvalue(L, kEventName);
    lua_gettable(L, LUA_GLOBALSINDEX);
    const bool kept = lua_rawequal(L, -1, kSavedEvent) != 0;
    lua_pop(L, 1);
    if (!kept) set_global(L, kEventName, kSavedEvent);
}

void run_segment(lua_State* L, Pass& pass) {
    push_slots(L, pass.elapsed);
    pass.tables_looked_up = false;
    if (pass.set_for_handler) restore_globals(L, pass, true);
    for (; pass.next < pass.entries.size(); ++pass.next, pass.step = 0) {
        const collect::UpdateEntry& entry = pass.entries[pass.next];
        if (pass.step == 0) {
            pass.step = 1;
            if (entry.on_update) call_update(L, pass, entry.id);
        }
        if (pass.step == 1) {
            pass.step = 2;
            if (entry.edit_box && pass.edit_box_update) {
                // The edit box's handlers save and restore the globals themselves, from their
                // values outside the pass.
                if (pass.set_for_handler) restore_globals(L, pass, false);
                record(L, pass.edit_box_update(L, *entry.edit_box, pass.elapsed));
            }
        }
    }
    if (pass.set_for_handler) restore_globals(L, pass, false);
    if (pass.saved != LUA_NOREF) luaL_unref(L, LUA_REGISTRYINDEX, std::exchange(pass.saved, LUA_NOREF));
}

}  // namespace update_pass_detail

void run(lua_State* L, std::span<const collect::UpdateEntry> entries, float elapsed, EditBoxStep edit_box_update) {
    namespace detail = update_pass_detail;
    host::LuaEntry entry(L);
    detail::Pass pass{.entries = entries, .elapsed = elapsed, .edit_box_update = edit_box_update};
    // A raise always ends a segment inside its walk (the step it happened in is marked done or
    // under way), so the next segment puts the globals back before it goes on.
    while (pass.next < entries.size()) {
        const Step segment = protect(L, [&pass](lua_State* state) { detail::run_segment(state, pass); });
        if (segment) break;
        detail::record(L, segment);
        if (pass.step == 2) {
            ++pass.next;
            pass.step = 0;
        }
    }
    if (pass.saved != LUA_NOREF) {
        // Only when the last segment raised while putting the globals back.
        detail::record(L, protect(L, [&pass](lua_State* state) { luaL_unref(state, LUA_REGISTRYINDEX, pass.saved); }));
    }
}

}  // namespace quarnel_ui::script::update_pass
