// The registry of shared-method arms, the dispatchers that replace them, and the region bodies of
// the identity, parent and visibility methods.
#include "quarnel_ui/script/object/shared_methods.hpp"

#include <lua.hpp>

#include <array>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/fatal.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::region_map {

namespace {

// The arms collected while the object system is installed: a registry table holding one table of
// arms per side, each keyed by method name, and one table of resolved bodies per side (a userdata
// holding the body, under the same names). It exists only between open_arms and install.
constexpr const char* kArmsKey = "__quarnel_region_arms";

// The method tables that receive the dispatchers, in the order they are written.
constexpr std::array<const char*, 5> kSharedTables{
    object::frame_methods_key, region::kRegionMethods, region::kTextureMethods,
    region::kFontStringMethods, region::kTitleMethods,
};

constexpr std::string_view kNotAnObject = "expected a frame or region as the first argument";
constexpr std::string_view kStaleWidget = "stale or invalid widget handle";

int arms_slot_of(Side side) { return side == Side::Frame ? 1 : 2; }
// The slot of the side's table of resolved bodies.
int bodies_slot_of(Side side) { return arms_slot_of(side) + 2; }

// Runs `body` in protected mode with the `nargs` values on top of the stack as its arguments
// (popped); a raised error comes back as the step's error.
Step region_map_pcall(lua_State* L, lua_CFunction body, int nargs) {
    push_shared_function(L, body);
    lua_insert(L, -(nargs + 1));
    if (lua_pcall(L, nargs, 0, 0) == 0) return {};
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    std::string message = text != nullptr ? std::string(text, length) : "(error object is not a string)";
    lua_pop(L, 1);
    return std::unexpected(LuaError{std::move(message)});
}

// (method table, name, arm, side slot, body or nil): table[name] = arm (an ordinary write), then the
// arm goes into the side's arm table and the body (nil dropping one from before) into the side's
// body table, both under the name.
int region_map_store_arm(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_settable(L, 1);
    lua_getfield(L, LUA_REGISTRYINDEX, kArmsKey);
    if (!lua_istable(L, -1)) engine::fatal("Region-map arms — installed by `super::object::install`");
    const int arms = lua_gettop(L);
    lua_rawgeti(L, arms, static_cast<int>(lua_tointeger(L, 4)));
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_rawset(L, -3);
    lua_rawgeti(L, arms, static_cast<int>(lua_tointeger(L, 4)) + 2);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 5);
    lua_rawset(L, -3);
    return 0;
}

// The arms of one shared name that are bare C functions (no upvalues of their own), by side slot
// less one; none where the arm is a closure. With them the bodies registered for those bare arms,
// which take the receiver already resolved. Kept as the dispatcher's third upvalue, a userdata
// that no script can reach, so that the common case reads one upvalue.
struct RegionMapBareArms {
    std::array<lua_CFunction, 2> arms{};
    FrameArmBody frame_body = nullptr;
    RegionArmBody region_body = nullptr;
};

// The dispatcher of one shared name: upvalue 1 the frame arm, 2 the region arm, 3 its bare arms,
// which are run in this call's own frame instead of through a nested call. The receiver is
// resolved once, the way `side_of` finds its side; a body is handed the handle found.
int region_map_dispatch(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTABLE) object::raise(L, kNotAnObject);
    const auto id = object::decode_id(L, 1);
    if (!id) object::raise(L, id.error());
    std::optional<widget::FrameHandle> frame;
    std::optional<widget::RegionHandle> region;
    {
        const auto model = model::borrow(L);
        frame = model->frames_by_id.get(*id);
        if (!frame) region = model->regions_by_id.get(*id);
    }
    if (!frame && !region) object::raise(L, kStaleWidget);
    const auto* bare = static_cast<const RegionMapBareArms*>(lua_touserdata(L, lua_upvalueindex(3)));
    if (frame && bare->frame_body) return bare->frame_body(L, *frame);
    if (region && bare->region_body) return bare->region_body(L, *region);
    const int slot = arms_slot_of(frame ? Side::Frame : Side::Region);
    if (const lua_CFunction arm = bare->arms[size_t(slot - 1)]) return arm(L);
    const int args = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(slot));
    lua_insert(L, 1);
    lua_call(L, args, LUA_MULTRET);
    return lua_gettop(L);
}

// Whether the function at `index` is a C function without upvalues of its own.
bool region_map_is_bare(lua_State* L, int index) {
    if (!lua_iscfunction(L, index)) return false;
    if (lua_getupvalue(L, index, 1) == nullptr) return true;
    lua_pop(L, 1);
    return false;
}

// (dispatcher, table 1 .. table 5, name): stores the dispatcher under the name in each table.
int region_map_store_dispatcher(lua_State* L) {
    for (int table = 2; table <= 6; ++table) {
        lua_pushvalue(L, 7);
        lua_pushvalue(L, 1);
        lua_settable(L, table);
    }
    return 0;
}

}  // namespace

std::string_view side_word(Side side) { return side == Side::Frame ? "FRAME" : "REGION"; }

Step open_arms(lua_State* L) {
    return protect(L, [](lua_State* S) {
        lua_createtable(S, 4, 0);
        for (const Side side : {Side::Frame, Side::Region}) {
            lua_newtable(S);
            lua_rawseti(S, -2, arms_slot_of(side));
            lua_newtable(S);
            lua_rawseti(S, -2, bodies_slot_of(side));
        }
        lua_setfield(S, LUA_REGISTRYINDEX, kArmsKey);
    });
}

Step set_shared(lua_State* L, int method_table, Side side, std::string_view name, lua_CFunction arm) {
    if (method_table < 0 && method_table > LUA_REGISTRYINDEX) method_table = lua_gettop(L) + method_table + 1;
    lua_pushcfunction(L, arm);
    return set_shared_top(L, method_table, side, name);
}

namespace {

// set_shared_top with the body (or nil) on top of the stack and the arm below it; pops both.
Step set_shared_with_body(lua_State* L, int method_table, Side side, std::string_view name) {
    // A relative index counts from below the arm and the body.
    if (method_table < 0 && method_table > LUA_REGISTRYINDEX) method_table = lua_gettop(L) + method_table - 1;
    lua_pushvalue(L, method_table);
    lua_pushlstring(L, name.data(), name.size());
    lua_pushvalue(L, -4);
    lua_pushinteger(L, arms_slot_of(side));
    lua_pushvalue(L, -5);
    Step stored = region_map_pcall(L, region_map_store_arm, 5);
    lua_pop(L, 2);  // the arm and the body
    return stored;
}

// set_shared with a resolved body, kept in a userdata of its own; without one, plain set_shared.
template <class Body>
Step set_shared_body(lua_State* L, int method_table, Side side, std::string_view name, lua_CFunction arm, Body body) {
    if (body == nullptr) return set_shared(L, method_table, side, name, arm);
    if (method_table < 0 && method_table > LUA_REGISTRYINDEX) method_table = lua_gettop(L) + method_table + 1;
    lua_pushcfunction(L, arm);
    new (lua_newuserdata(L, sizeof(Body))) Body(body);
    return set_shared_with_body(L, method_table, side, name);
}

}  // namespace

Step set_shared(lua_State* L, int method_table, std::string_view name, lua_CFunction arm, FrameArmBody body) {
    return set_shared_body(L, method_table, Side::Frame, name, arm, body);
}

Step set_shared(lua_State* L, int method_table, std::string_view name, lua_CFunction arm, RegionArmBody body) {
    return set_shared_body(L, method_table, Side::Region, name, arm, body);
}

Step set_shared_top(lua_State* L, int method_table, Side side, std::string_view name) {
    // A relative index counts from below the function on top.
    if (method_table < 0 && method_table > LUA_REGISTRYINDEX) method_table = lua_gettop(L) + method_table;
    lua_pushnil(L);
    return set_shared_with_body(L, method_table, side, name);
}

std::expected<std::optional<Side>, LuaError> side_of(lua_State* L, int index) {
    auto id = object::decode_id(L, index);
    if (!id) return std::unexpected(std::move(id.error()));
    auto model = model::borrow(L);
    if (model->frames_by_id.get(*id)) return Side::Frame;
    if (model->regions_by_id.get(*id)) return Side::Region;
    return std::nullopt;
}

namespace {

Step region_map_install_body(lua_State* L) {
    const int base = lua_gettop(L);
    for (const char* key : kSharedTables) {
        if (Step pushed = object::push_registry_table(L, key); !pushed) {
            lua_settop(L, base);
            return pushed;
        }
    }
    lua_getfield(L, LUA_REGISTRYINDEX, kArmsKey);
    if (!lua_istable(L, -1)) engine::fatal("Region-map arms — opened by `open_arms`");
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kArmsKey);
    const int arms = lua_gettop(L);
    lua_rawgeti(L, arms, arms_slot_of(Side::Frame));
    lua_rawgeti(L, arms, arms_slot_of(Side::Region));
    const int frame_arms = arms + 1;
    const int region_arms = arms + 2;
    for (std::string_view name : kSharedNames) {
        for (Side side : {Side::Frame, Side::Region}) {
            lua_pushlstring(L, name.data(), name.size());
            lua_rawget(L, side == Side::Frame ? frame_arms : region_arms);
            const bool missing = lua_isnil(L, -1);
            lua_pop(L, 1);
            if (missing) {
                lua_settop(L, base);
                return std::unexpected(LuaError{std::string("Region map: the ") + std::string(side_word(side)) +
                                                " side never registered " + std::string(name) +
                                                " through `set_shared`"});
            }
        }
        lua_pushlstring(L, name.data(), name.size());
        lua_rawget(L, frame_arms);
        lua_pushlstring(L, name.data(), name.size());
        lua_rawget(L, region_arms);
        RegionMapBareArms found;
        if (region_map_is_bare(L, -2)) found.arms[0] = lua_tocfunction(L, -2);
        if (region_map_is_bare(L, -1)) found.arms[1] = lua_tocfunction(L, -1);
        for (const Side side : {Side::Frame, Side::Region}) {
            lua_rawgeti(L, arms, bodies_slot_of(side));
            lua_pushlstring(L, name.data(), name.size());
            lua_rawget(L, -2);
            if (const void* body = lua_touserdata(L, -1); body && found.arms[size_t(arms_slot_of(side) - 1)]) {
                if (side == Side::Frame) found.frame_body = *static_cast<const FrameArmBody*>(body);
                else found.region_body = *static_cast<const RegionArmBody*>(body);
            }
            lua_pop(L, 2);
        }
        new (lua_newuserdata(L, sizeof(RegionMapBareArms))) RegionMapBareArms(found);
        lua_pushcclosure(L, region_map_dispatch, 3);
        for (int table = base + 1; table <= base + 5; ++table) lua_pushvalue(L, table);
        lua_pushlstring(L, name.data(), name.size());
        if (Step stored = region_map_pcall(L, region_map_store_dispatcher, 7); !stored) {
            lua_settop(L, base);
            return stored;
        }
    }
    lua_settop(L, base);
    return {};
}

}  // namespace

Step install(lua_State* L) {
    Step outcome;
    Step ran = protect(L, [&outcome](lua_State* state) { outcome = region_map_install_body(state); });
    if (!ran) return ran;
    return outcome;
}

}  // namespace quarnel_ui::script::region_map

namespace quarnel_ui::script::region {

namespace {

using widget::RegionHandle;

bool shared_equals_ascii_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

RegionHandle shared_region_self(lua_State* L) { return object::value_or_raise(L, region_handle_of(L, 1)); }

// A plain region method's receiver: a non-table is the binding's conversion error.
RegionHandle shared_plain_region_self(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTABLE) object::raise(L, object::table_expected(L, 1));
    return shared_region_self(L);
}

int shared_region_get_name(lua_State* L) {
    const auto id = object::value_or_raise(L, object::decode_id(L, 1));
    std::optional<std::string> name;
    {
        auto model = model::borrow(L);
        name = region_name_of(*model, id);
    }
    if (name) {
        lua_pushlstring(L, name->data(), name->size());
    } else {
        lua_pushnil(L);
    }
    return 1;
}

int shared_region_get_object_type(lua_State* L) {
    const RegionHandle handle = shared_region_self(L);
    std::string type;
    {
        auto model = model::borrow(L);
        type = std::string(region_type_name(*model, handle));
    }
    lua_pushlstring(L, type.data(), type.size());
    return 1;
}

int shared_region_is_object_type(lua_State* L) {
    const RegionHandle handle = shared_region_self(L);
    std::string wanted;
    std::string type;
    {
        auto model = model::borrow(L);
        type = std::string(region_type_name(*model, handle));
        switch (lua_type(L, 2)) {
            case LUA_TNUMBER:
                // A number's text cannot name a type; its exact form does not matter.
                wanted = "0";
                break;
            case LUA_TSTRING: {
                size_t length = 0;
                const char* text = lua_tolstring(L, 2, &length);
                wanted.assign(text, length);
                if (!binding_abi::is_utf8(wanted)) {
                    object::raise(L, "bad argument #2 (invalid UTF-8 string)");
                }
                break;
            }
            default: {
                const auto id = model->region_id_of(handle);
                const auto name = id ? region_name_of(*model, *id) : std::nullopt;
                object::raise(L, "Usage: " + name.value_or("<unnamed>") + ":IsObjectType(\"TYPE\")");
            }
        }
    }
    if (shared_equals_ascii_folded(wanted, type) || shared_equals_ascii_folded(wanted, "region")) {
        lua_pushnumber(L, 1);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

int shared_region_set_parent(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTABLE) object::raise(L, "SetParent: expected a region");
    const RegionHandle handle = shared_region_self(L);
    if (lua_gettop(L) < 2) object::raise(L, "SetParent(): Couldn't find region named '' (no argument)");
    constexpr std::string_view kWrongType = "SetParent(): Wrong parent object type, expected frame";
    const int type = lua_type(L, 2);
    std::optional<object::NamedTarget> named;
    if (type == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(L, 2, &length);
        const std::string_view name(text, length);
        named = binding_abi::is_utf8(name) ? object::prefetch_named_target(L, name, std::nullopt)
                                           : object::NamedTarget::unreadable();
    }
    std::optional<ids::ScriptId> table_id;
    if (type == LUA_TTABLE) {
        auto decoded = object::decode_id(L, 2);
        if (decoded) table_id = *decoded;
    }
    auto model = model::borrow_mut(L);
    std::optional<widget::FrameHandle> owner;
    if (type == LUA_TSTRING) {
        const auto id = object::resolve_named_target(*model, *named);
        owner = id ? model->frames_by_id.get(*id) : std::nullopt;
        if (!owner) {
            const std::string message = "SetParent(): Couldn't find region named '" + named->name + "'";
            object::raise(L, message);
        }
    } else if (type == LUA_TTABLE) {
        owner = table_id ? model->frames_by_id.get(*table_id) : std::nullopt;
        if (!owner) object::raise(L, kWrongType);
    } else if (type != LUA_TNIL) {
        object::raise(L, kWrongType);
    }
    if (model->arena.set_region_owner(handle, owner)) {
        model->give_up_naming();
        model->bump_layout_epoch();
    }
    return 0;
}

template <bool Hidden>
int shared_region_show_hide(lua_State* L) {
    const RegionHandle handle = shared_plain_region_self(L);
    auto model = model::borrow_mut(L);
    model->region_data[handle].hidden = Hidden;
    return 0;
}

bool shared_region_hidden(const model::Model& model, RegionHandle handle) {
    auto data = model.region_data.find(handle);
    return data != model.region_data.end() && data->second.hidden;
}

int shared_region_is_shown(lua_State* L) {
    const RegionHandle handle = shared_plain_region_self(L);
    bool shown = false;
    {
        auto model = model::borrow(L);
        shown = !shared_region_hidden(*model, handle);
    }
    if (shown) {
        lua_pushnumber(L, 1);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

int shared_region_is_visible(lua_State* L) {
    const RegionHandle handle = shared_plain_region_self(L);
    bool visible = false;
    {
        auto model = model::borrow(L);
        const widget::Region* region = model->arena.region(handle);
        const widget::Frame* owner = region ? model->arena.frame(region->owner) : nullptr;
        visible = !shared_region_hidden(*model, handle) && owner && owner->visible;
    }
    if (visible) {
        lua_pushnumber(L, 1);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

}  // namespace

Step install_region_methods(lua_State* L, int region_methods) {
    if (region_methods < 0 && region_methods > LUA_REGISTRYINDEX) region_methods = lua_gettop(L) + region_methods + 1;
    using region_map::Side;
    const std::array<std::pair<const char*, lua_CFunction>, 4> kShared{{
        {"GetName", &shared_region_get_name},
        {"GetObjectType", &shared_region_get_object_type},
        {"IsObjectType", &shared_region_is_object_type},
        {"SetParent", &shared_region_set_parent},
    }};
    for (const auto& [name, arm] : kShared) {
        if (Step done = region_map::set_shared(L, region_methods, Side::Region, name, arm); !done) return done;
    }
    const std::array<object::Method, 4> kPlain{{
        {"Show", &shared_region_show_hide<false>},
        {"Hide", &shared_region_show_hide<true>},
        {"IsShown", &shared_region_is_shown},
        {"IsVisible", &shared_region_is_visible},
    }};
    object::set_methods(L, region_methods, kPlain);
    return {};
}

}  // namespace quarnel_ui::script::region
