// Script handlers of frames: SetScript, GetScript and HasScript over the registry table
// `__quarnel_scripts` and the model's books of which frames hold which handlers.
#include "quarnel_ui/script/object/handlers.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::object::events_regions {

namespace handlers_detail {

// Makes a relative index absolute, so it still names the same slot after further pushes: -2 with
// three values on the stack becomes 2. Positive indices and pseudo-indices pass unchanged.
int lua_absindex_of(lua_State* L, int index) {
    return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(L) + index + 1 : index;
}

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// The three handlers the host finds through lists instead of walking the store.
std::vector<widget::FrameHandle>* handler_list(model::Model& model, std::string_view canonical) {
    // The comparison is exact, so callers must pass the canonical spelling; "onupdate" would find
    // no list.
    if (canonical == "OnUpdate") return &model.update_frames;
    if (canonical == "OnSizeChanged") return &model.size_changed_frames;
    if (canonical == "OnUpdateModel") return &model.model_update_frames;
    return nullptr;
}

void note_handler_set(model::Model& model, widget::FrameHandle frame, std::string_view canonical) {
    // emplace tells whether the name is new for this frame. Replacing a handler ends at the next
    // line, which keeps the frame from entering the list a second time.
    const bool inserted = model.script_handlers[frame].emplace(canonical).second;
    if (!inserted) return;
    if (auto* list = handler_list(model, canonical)) list->push_back(frame);
}

void note_handler_cleared(model::Model& model, widget::FrameHandle frame, std::string_view canonical) {
    auto entry = model.script_handlers.find(frame);
    if (entry == model.script_handlers.end()) return;
    // Clearing a handler that was not noted leaves the lists alone. The frame's entry stays in
    // script_handlers even when its set is now empty.
    if (entry->second.erase(std::string(canonical)) == 0) return;
    if (auto* list = handler_list(model, canonical)) std::erase(*list, frame);
}

void require_table(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE) raise(L, table_expected(L, index));
}

int lua_set_script(lua_State* L) {
    require_table(L, 1);
    const std::string name = text_argument(L, 2);
    const int handler_type = lua_type(L, 3);
    if (handler_type != LUA_TNONE && handler_type != LUA_TNIL && handler_type != LUA_TFUNCTION) {
        raise(L, fmt::format("bad argument #3 (function expected, got {})", luaL_typename(L, 3)));
    }
    // Pads a missing handler to nil and drops extra arguments, because set_script takes its value
    // from the top of the stack.
    lua_settop(L, 3);
    set_script(L, 1, name);
    return 0;
}

int lua_get_script(lua_State* L) {
    require_table(L, 1);
    const std::string name = text_argument(L, 2);
    get_script(L, 1, name);
    return 1;
}

int lua_has_script(lua_State* L) {
    require_table(L, 1);
    const std::string name = text_argument(L, 2);
    // Answers whether the name is a known handler, not whether this frame holds a function for it;
    // the receiver has merely been checked to be a table.
    if (canonical_handler_name(name)) {
        lua_pushnumber(L, 1);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

}  // namespace handlers_detail

std::optional<std::string_view> canonical_handler_name(std::string_view name) {
    for (std::string_view candidate : HANDLER_NAMES) {
        // The result views the static list and not name, so it stays valid after the caller's text
        // is gone.
        if (handlers_detail::same_ignoring_ascii_case(candidate, name)) return candidate;
    }
    return std::nullopt;
}

void set_script(lua_State* L, int frame_index, std::string_view name) {
    frame_index = handlers_detail::lua_absindex_of(L, frame_index);
    const auto canonical = canonical_handler_name(name);
    if (!canonical) raise(L, fmt::format("SetScript: unsupported script '{}'", name));
    const widget::FrameHandle frame = value_or_raise(L, frame_handle_of(L, frame_index));
    std::optional<ids::ScriptId> id;
    {
        // The block ends this borrow before the Lua calls below, which can raise.
        model::ModelMut model = model::borrow_mut(L);
        if (model->arena.is_live(frame)) id = model->frame_id(frame);
    }
    if (!id) {
        // The value is popped on this path too, so the caller finds the same stack as after a full
        // run.
        lua_pop(L, 1);
        return;  // a dead frame: a setter does nothing
    }
    const bool setting = lua_isfunction(L, -1);

    value_or_raise(L, push_registry_table(L, scripts_key));
    lua_rawgeti(L, -1, int(*id));
    // The first handler of a frame creates its table: the copy is stored under the id, and the
    // original stays on the stack for the steps below.
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_rawseti(L, -3, int(*id));
    }
    // [handler, scripts, handlers]
    lua_pushlstring(L, canonical->data(), canonical->size());
    // From the top down the stack holds the name, handlers, scripts and the handler, so -4 is the
    // handler.
    lua_pushvalue(L, -4);
    if (!setting) {
        lua_pop(L, 1);
        // Storing nil removes the key, which is how a handler is cleared.
        lua_pushnil(L);
    }
    lua_rawset(L, -3);
    lua_pop(L, 3);

    // The books change after the store, so a Lua error above leaves them as they were.
    model::ModelMut model = model::borrow_mut(L);
    if (setting) {
        handlers_detail::note_handler_set(*model, frame, *canonical);
    } else {
        handlers_detail::note_handler_cleared(*model, frame, *canonical);
    }
}

void get_script(lua_State* L, int frame_index, std::string_view name) {
    frame_index = handlers_detail::lua_absindex_of(L, frame_index);
    const auto canonical = canonical_handler_name(name);
    if (!canonical) {
        lua_pushnil(L);
        return;
    }
    const ids::ScriptId id = value_or_raise(L, decode_id(L, frame_index));
    // Reads the field without creating the table, so asking for a handler leaves the registry
    // unchanged.
    lua_getfield(L, LUA_REGISTRYINDEX, scripts_key);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    lua_rawgeti(L, -1, int(id));
    if (!lua_istable(L, -1)) {
        lua_pop(L, 2);
        lua_pushnil(L);
        return;
    }
    lua_pushlstring(L, canonical->data(), canonical->size());
    lua_rawget(L, -2);
    // The stack is [scripts, handlers, result]. lua_replace moves the result into the slot of
    // scripts and the pop drops handlers, leaving one value, which is nil when no function is
    // stored.
    lua_replace(L, -3);
    lua_pop(L, 1);
}

Step install_handler_methods(lua_State* L, int methods) {
    static constexpr Method handler_methods[]{
        {"SetScript", &handlers_detail::lua_set_script},
        {"GetScript", &handlers_detail::lua_get_script},
        {"HasScript", &handlers_detail::lua_has_script},
    };
    set_methods(L, methods, handler_methods);
    return {};
}

}  // namespace quarnel_ui::script::object::events_regions
