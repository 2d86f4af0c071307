// Identity of frame objects: the wrapper's index 0, the wrapper cache, the kind metatables and the
// named targets.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/object/hot_tables.hpp"
#include "quarnel_ui/script/region.hpp"

namespace quarnel_ui::script::object {

namespace object_core_detail {

// Reads the global `name` (upvalue-free: the name is argument 1) with an ordinary read and sets it
// to argument 2 when it was nil.
int publish_body(lua_State* L) {
    // The read honours an __index on the globals table and the write a __newindex, so either may
    // run script code and raise. That is why publish_global calls this through lua_pcall.
    lua_pushvalue(L, 1);
    lua_gettable(L, LUA_GLOBALSINDEX);
    if (lua_isnil(L, -1)) {
        lua_pushvalue(L, 1);
        lua_pushvalue(L, 2);
        lua_settable(L, LUA_GLOBALSINDEX);
    }
    return 0;
}

// Reads the global named by argument 1 with an ordinary read and returns it.
int read_global_body(lua_State* L) {
    lua_pushvalue(L, 1);
    lua_gettable(L, LUA_GLOBALSINDEX);
    return 1;
}

// Later pushes would make a relative index point elsewhere, so it is fixed first: with three
// values on the stack, -1 becomes 3 + 1 - 1 = 3. Positive indexes and pseudo-indexes such as
// LUA_GLOBALSINDEX pass unchanged.
int absolute_index(lua_State* L, int index) {
    return index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(L) + 1 + index;
}

// Takes exactly one value off the stack. The text is copied before the pop, because Lua may
// collect the string once nothing on the stack holds it. An error value that is neither a string
// nor a number gives the fixed text.
std::string error_text_at_top(lua_State* L) {
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    std::string message = text != nullptr ? std::string(text, length) : "(error object is not a string)";
    lua_pop(L, 1);
    return message;
}

// Registry names of the method tables, the most specific first; the plain frame methods are left
// out because frame_meta_for adds them to every chain. The address of each array is also the cache
// key of its metatable, so kinds that need different methods need different arrays.
constexpr const char* button_chain[] = {"__quarnel_button_methods"};
constexpr const char* lootbutton_chain[] = {"__quarnel_lootbutton_methods", "__quarnel_button_methods"};
constexpr const char* checkbutton_chain[] = {"__quarnel_checkbutton_methods", "__quarnel_button_methods"};
constexpr const char* editbox_chain[] = {"__quarnel_editbox_methods"};
constexpr const char* statusbar_chain[] = {"__quarnel_statusbar_methods"};
constexpr const char* slider_chain[] = {"__quarnel_slider_methods"};
constexpr const char* scrollframe_chain[] = {"__quarnel_scrollframe_methods"};
constexpr const char* model_chain[] = {"__quarnel_model_methods"};
constexpr const char* playermodel_chain[] = {"__quarnel_playermodel_methods", "__quarnel_model_methods"};
constexpr const char* dressupmodel_chain[] = {"__quarnel_dressupmodel_methods", "__quarnel_playermodel_methods",
                                              "__quarnel_model_methods"};
constexpr const char* tabardmodel_chain[] = {"__quarnel_tabardmodel_methods", "__quarnel_playermodel_methods",
                                             "__quarnel_model_methods"};
constexpr const char* messageframe_chain[] = {"__quarnel_plain_messageframe_methods"};
constexpr const char* scrollingmessageframe_chain[] = {"__quarnel_scrollingmessageframe_methods"};
constexpr const char* colorselect_chain[] = {"__quarnel_colorselect_methods"};
constexpr const char* simplehtml_chain[] = {"__quarnel_simplehtml_methods"};
constexpr const char* tooltip_chain[] = {"__quarnel_tooltip_methods"};
constexpr const char* minimap_chain[] = {"__quarnel_minimap_methods"};

}  // namespace object_core_detail

// Numbers are accepted along with strings, as Lua's own string arguments are. Anything else raises
// with the argument's position and type, and text that is not valid UTF-8 raises separately.
std::string text_argument(lua_State* L, int index) {
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        raise(L, fmt::format("bad argument #{} (string expected, got {})", index,
                             type == LUA_TNONE ? "no value" : luaL_typename(L, index)));
    }
    auto text = binding_abi::optional_string(L, index);
    if (!text || !binding_abi::is_utf8(*text)) raise(L, fmt::format("bad argument #{} (invalid UTF-8 text)", index));
    return std::move(*text);
}

// The prefix is added only when the message lacks it, so an error text that was already prefixed
// can be raised again without gaining a second one. Control never comes back to the caller.
void raise(lua_State* L, std::string_view message) {
    if (message.starts_with(runtime_error_prefix)) {
        lua_pushlstring(L, message.data(), message.size());
    } else {
        std::string text;
        text.reserve(runtime_error_prefix.size() + message.size());
        text.append(runtime_error_prefix).append(message);
        lua_pushlstring(L, text.data(), text.size());
    }
    lua_error(L);
    std::abort();  // lua_error does not return
}

// Only builds the error; the caller decides whether to raise or return it. For a nil first
// argument the text is "bad argument #1 (table expected, got nil)".
LuaError table_expected(lua_State* L, int index) {
    return LuaError{fmt::format("bad argument #{} (table expected, got {})", index, luaL_typename(L, index))};
}

// The id itself is stored as the pointer value, and no memory stands behind it, so it must never
// be dereferenced. decode_id is the reverse.
void push_identity(lua_State* L, ScriptId id) {
    lua_pushlightuserdata(L, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
}

// The raw read keeps a metatable's __index out of the identity check, and a table with a plain
// number at index 0 is refused because only light userdata counts. The result says nothing about
// whether the object still exists. The stack is level again on every path.
std::expected<ScriptId, LuaError> decode_id(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE) return std::unexpected(LuaError{std::string(missing_identity_message)});
    lua_rawgeti(L, index, 0);
    if (lua_type(L, -1) != LUA_TLIGHTUSERDATA) {
        lua_pop(L, 1);
        return std::unexpected(LuaError{std::string(missing_identity_message)});
    }
    const auto id = static_cast<ScriptId>(reinterpret_cast<uintptr_t>(lua_touserdata(L, -1)) & 0xffff'ffffu);
    lua_pop(L, 1);
    return id;
}

// A wrapper table can outlive its frame, so the id is looked up on each call. A value without
// identity and an id that frames_by_id no longer knows give different messages.
std::expected<FrameHandle, LuaError> frame_handle_of(lua_State* L, int index) {
    auto id = decode_id(L, index);
    if (!id) return std::unexpected(std::move(id.error()));
    const model::ModelRef model = model::borrow(L);
    if (auto handle = model->frames_by_id.get(*id)) return *handle;
    return std::unexpected(LuaError{std::string(stale_frame_message)});
}

// The type is tested first so that a non-table gets the message naming its position and type; a
// table that is no frame gets the error of frame_handle_of instead.
FrameHandle check_frame(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE) raise(L, table_expected(L, index));
    return value_or_raise(L, frame_handle_of(L, index));
}

// Pushes one value on success and nothing on failure. Callers count on both when they restore
// their stack.
Step push_registry_table(lua_State* L, const char* key) {
    lua_getfield(L, LUA_REGISTRYINDEX, key);
    if (lua_type(L, -1) == LUA_TTABLE) return {};
    lua_pop(L, 1);
    return std::unexpected(LuaError{fmt::format("registry table '{}' is missing", key)});
}

namespace object_core_detail {

// The private keys of the hot tables: the addresses of these bytes.
constexpr size_t hot_table_count = static_cast<size_t>(HotTable::TitleMeta) + 1;
// Only the distinct addresses matter, never the bytes. The size is taken from TitleMeta, so it has
// to stay the last enumerator or a later one would index past the end.
const char hot_table_slots[hot_table_count] = {};

// The const_cast only satisfies lua_pushlightuserdata's void* parameter; Lua never writes through
// the pointer.
void* hot_table_slot(HotTable table) { return const_cast<char*>(&hot_table_slots[static_cast<size_t>(table)]); }

}  // namespace object_core_detail

const char* hot_table_key(HotTable table) {
    switch (table) {
        case HotTable::Wrappers: return wrappers_key;
        case HotTable::FrameMetaByKind: return frame_meta_by_kind_key;
        case HotTable::RegionMeta: return region::kRegionMeta;
        case HotTable::TextureMeta: return region::kTextureMeta;
        case HotTable::FontStringMeta: return region::kFontStringMeta;
        case HotTable::TitleMeta: return region::kTitleMeta;
    }
    return wrappers_key;
}

// Expects the table on top of the stack and consumes it. The table is stored twice, under the
// slot's address for push_hot_table and under its string name for readers that go through
// push_registry_table.
void store_hot_table(lua_State* L, HotTable table) {
    lua_pushlightuserdata(L, object_core_detail::hot_table_slot(table));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_setfield(L, LUA_REGISTRYINDEX, hot_table_key(table));
}

// The address key is tried first, which spares building a Lua string. The string name is the
// fallback, so a table registered only by name is still found; when both miss, the error names
// that key and the stack is unchanged.
Step push_hot_table(lua_State* L, HotTable table) {
    lua_pushlightuserdata(L, object_core_detail::hot_table_slot(table));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_type(L, -1) == LUA_TTABLE) return {};
    lua_pop(L, 1);
    return push_registry_table(L, hot_table_key(table));
}

// The first value under a name stays: a global that already holds anything but nil is left alone,
// and that still counts as success. The stack ends as it began.
Step publish_global(lua_State* L, std::string_view name, int value_index) {
    value_index = object_core_detail::absolute_index(L, value_index);
    // Without a metatable on the globals table the ordinary read and write are the raw ones, and
    // nothing can raise but a failed allocation: no protected call is needed.
    if (!lua_getmetatable(L, LUA_GLOBALSINDEX)) {
        // The name is pushed twice because lua_rawget replaces the upper copy with the value
        // found. For nil, only that value is popped and the lower copy becomes the key of the
        // write; otherwise both go.
        lua_pushlstring(L, name.data(), name.size());
        lua_pushvalue(L, -1);
        lua_rawget(L, LUA_GLOBALSINDEX);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_pushvalue(L, value_index);
            lua_rawset(L, LUA_GLOBALSINDEX);
        } else {
            lua_pop(L, 2);
        }
        return {};
    }
    // This drops the metatable that lua_getmetatable pushed. From here the globals' metamethods
    // may run, so the work goes through publish_body and an error they raise comes back as a
    // LuaError.
    lua_pop(L, 1);
    push_shared_function(L, &object_core_detail::publish_body);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushvalue(L, value_index);
    if (lua_pcall(L, 2, 0, 0) != 0) return std::unexpected(LuaError{object_core_detail::error_text_at_top(L)});
    return {};
}

// The writes are raw, so no metamethod of the table runs and an entry of the same name is
// replaced. The index is made absolute because each pushed key would shift a relative one.
void set_methods(lua_State* L, int table_index, std::span<const Method> methods) {
    table_index = object_core_detail::absolute_index(L, table_index);
    for (const Method& method : methods) {
        lua_pushstring(L, method.name);
        lua_pushcfunction(L, method.function);
        lua_rawset(L, table_index);
    }
}

// An empty span means the frame methods alone, for a missing kind as well as for the plain ones.
// The spans view static arrays, so both the names and the address used as cache key stay valid.
std::span<const char* const> method_chain(std::optional<FrameKind> kind) {
    using namespace object_core_detail;
    if (!kind) return {};
    switch (*kind) {
        case FrameKind::Frame:
        case FrameKind::WorldFrame:
        case FrameKind::MovieFrame: return {};
        case FrameKind::Button: return button_chain;
        case FrameKind::LootButton: return lootbutton_chain;
        case FrameKind::CheckButton: return checkbutton_chain;
        case FrameKind::EditBox: return editbox_chain;
        case FrameKind::StatusBar: return statusbar_chain;
        case FrameKind::Slider: return slider_chain;
        case FrameKind::ScrollFrame: return scrollframe_chain;
        case FrameKind::Model: return model_chain;
        case FrameKind::PlayerModel: return playermodel_chain;
        case FrameKind::DressUpModel: return dressupmodel_chain;
        case FrameKind::TabardModel: return tabardmodel_chain;
        case FrameKind::MessageFrame: return messageframe_chain;
        case FrameKind::ScrollingMessageFrame: return scrollingmessageframe_chain;
        case FrameKind::ColorSelect: return colorselect_chain;
        case FrameKind::SimpleHTML: return simplehtml_chain;
        case FrameKind::GameTooltip: return tooltip_chain;
        case FrameKind::Minimap: return minimap_chain;
    }
    return {};
}

// Pushes the metatable for the kind, building it on first use. For CheckButton the button table
// first gets the frame methods as __index, then the checkbutton table gets the button table, and
// the new metatable points at the checkbutton table. The method tables are shared between chains,
// so a table must have the same successor in each chain that names it; otherwise building one kind
// would redirect lookups of another.
Step frame_meta_for(lua_State* L, std::optional<FrameKind> kind) {
    const std::span<const char* const> chain = method_chain(kind);
    // The cache is keyed by the chain's address, one per kind family (the plain chain has none).
    static const char plain_chain = 0;
    // Frame, WorldFrame, MovieFrame and a missing kind all come out with the address of
    // plain_chain and so share one metatable.
    void* const key = chain.empty() ? static_cast<void*>(const_cast<char*>(&plain_chain))
                                    : static_cast<void*>(const_cast<const char**>(chain.data()));

    if (Step cache = push_hot_table(L, HotTable::FrameMetaByKind); !cache) return cache;
    const int cache_index = lua_gettop(L);
    lua_pushlightuserdata(L, key);
    lua_rawget(L, cache_index);
    if (lua_type(L, -1) == LUA_TTABLE) {
        // Takes the cache table out from under the metatable, leaving a single new value for the
        // caller.
        lua_remove(L, cache_index);
        return {};
    }
    lua_pop(L, 1);

    if (Step methods = push_registry_table(L, frame_methods_key); !methods) {
        // Cuts the stack back to just below the cache table, so a failure leaves nothing behind.
        // The failure path in the loop does the same.
        lua_settop(L, cache_index - 1);
        return methods;
    }
    const int current_index = lua_gettop(L);
    // Walks from the most general table to the most specific, since each one needs its fallback
    // already at current_index.
    for (auto name = chain.rbegin(); name != chain.rend(); ++name) {
        if (Step table = push_registry_table(L, *name); !table) {
            lua_settop(L, cache_index - 1);
            return table;
        }
        lua_createtable(L, 0, 1);
        lua_pushvalue(L, current_index);
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        // Moves the table just linked into current_index, where the next round or the final
        // metatable picks it up as its fallback.
        lua_replace(L, current_index);
    }

    lua_createtable(L, 0, 1);
    lua_pushvalue(L, current_index);
    lua_setfield(L, -2, "__index");
    lua_pushlightuserdata(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, cache_index);
    // The metatable takes the cache table's slot and the next line cuts off the method table above
    // it, so only the metatable remains.
    lua_replace(L, cache_index);
    lua_settop(L, cache_index);
    return {};
}

// Pushes the one wrapper table of an id. As long as the cache holds it, each call gives the same
// table, so wrappers compare equal in scripts and fields set on them are found again.
Step frame_wrapper(lua_State* L, ScriptId id) {
    if (Step cache = push_hot_table(L, HotTable::Wrappers); !cache) return cache;
    const int wrappers_index = lua_gettop(L);
    lua_pushnumber(L, static_cast<lua_Number>(id));
    lua_rawget(L, wrappers_index);
    if (lua_type(L, -1) == LUA_TTABLE) {
        lua_remove(L, wrappers_index);
        return {};
    }
    lua_pop(L, 1);

    lua_createtable(L, 0, 1);
    const int wrapper_index = lua_gettop(L);
    push_identity(L, id);
    lua_rawseti(L, wrapper_index, 0);

    std::optional<FrameKind> kind;
    std::optional<std::string> name;
    {
        // Kind and name are copied out and the borrow ends with this block, before publish_global
        // may run script code. An id without a live frame leaves both empty: it still gets a
        // wrapper with the plain metatable, but no global.
        const model::ModelRef model = model::borrow(L);
        if (auto handle = model->frames_by_id.get(id)) {
            if (const widget::Frame* frame = model->arena.frame(*handle)) {
                kind = frame->kind;
                name = frame->name;
            }
        }
    }

    if (Step meta = frame_meta_for(L, kind); !meta) {
        lua_settop(L, wrappers_index - 1);
        return meta;
    }
    lua_setmetatable(L, wrapper_index);
    // The wrapper enters the cache before its global is published, so a metamethod on the globals
    // table that asks for the same id gets this table and not a second one.
    lua_pushnumber(L, static_cast<lua_Number>(id));
    lua_pushvalue(L, wrapper_index);
    lua_rawset(L, wrappers_index);
    if (name) {
        if (Step published = publish_global(L, *name, wrapper_index); !published) {
            lua_settop(L, wrappers_index - 1);
            return published;
        }
    }
    lua_remove(L, wrappers_index);
    return {};
}

// With no table recorded, resolve_named_target gives nothing for this target; the name only serves
// as text to show.
NamedTarget NamedTarget::unreadable() { return NamedTarget{"<non-utf8>", std::nullopt}; }

// Does all the Lua work of a lookup by name, so that resolve_named_target later needs only the
// model. The read is protected: an error in it counts as no table and is not passed on.
NamedTarget prefetch_named_target(lua_State* L, std::string_view name, std::optional<std::string_view> base) {
    NamedTarget target{base ? resolve_parent_token(name, *base) : std::string(name), std::nullopt};
    const int top = lua_gettop(L);
    push_shared_function(L, &object_core_detail::read_global_body);
    lua_pushlstring(L, target.name.data(), target.name.size());
    if (lua_pcall(L, 1, 1, 0) == 0 && lua_type(L, -1) == LUA_TTABLE) {
        auto id = decode_id(L, -1);
        // Keeps apart a global that is some other table (table set, identity empty) and one that
        // carries an identity. For a non-table the field stays unset.
        target.table = NamedTarget::Table{id ? std::optional<ScriptId>(*id) : std::nullopt};
    }
    lua_settop(L, top);
    return target;
}

// The identity was read earlier, so it is checked against the model again here. Frames and regions
// both count as targets.
std::optional<ScriptId> resolve_named_target(const model::Model& model, const NamedTarget& target) {
    if (!target.table || !target.table->identity) return std::nullopt;
    const ScriptId id = *target.table->identity;
    if (model.frames_by_id.get(id) || model.regions_by_id.get(id)) return id;
    return std::nullopt;
}

}  // namespace quarnel_ui::script::object
