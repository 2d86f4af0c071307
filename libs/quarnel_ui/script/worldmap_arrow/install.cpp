// The seven arrow functions. The bodies of Create, Position and Show serve both arrows: each global
// is a closure whose upvalue says which arrow it drives. The model is held only while a slot, the
// facts, the facing or a model state is read or written, never while a Lua method runs.
#include "quarnel_ui/script/worldmap_arrow/worldmap_arrow.hpp"

#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/modelframe/modelframe.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/object/anchor_args.hpp"
#include "quarnel_ui/script/worldmap/state.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::worldmap_arrow {

namespace arrow_detail {

// The Lua names of each arrow's functions, by arrow index.
struct ArrowNames {
    const char* create;
    const char* position;
};
constexpr ArrowNames kNames[2] = {
    {"CreateWorldMapArrowFrame", "PositionWorldMapArrowFrame"},
    {"CreateMiniWorldMapArrowFrame", "PositionMiniWorldMapArrowFrame"},
};

int arrow_of(lua_State* L) { return lua_toboolean(L, lua_upvalueindex(1)) ? 1 : 0; }

// Pushes the wrapper of the arrow's frame and answers true, or pushes nothing and answers false
// while the slot is empty.
bool push_arrow(lua_State* L, int arrow) {
    const std::optional<uint32_t> id = model::borrow(L)->world_map->arrows[size_t(arrow)];
    if (!id) return false;
    object::value_or_raise(L, object::frame_wrapper(L, *id));
    return true;
}

bool is_text_or_number(lua_State* L, int index) {
    const int type = lua_type(L, index);
    return type == LUA_TNUMBER || type == LUA_TSTRING;
}

// A number as its decimal text when it is whole (in the signed 64-bit range), else as the client
// prints numbers; a string as it stands (it must be UTF-8); the empty text for anything else.
std::string as_string(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TNUMBER) {
        const double x = lua_tonumber(L, index);
        if (binding_abi::value_type_name(L, index) == "integer") return fmt::format("{}", int64_t(x));
        return binding_abi::lua_number_text(x);
    }
    if (lua_type(L, index) == LUA_TSTRING) return object::text_argument(L, index);
    return {};
}

std::optional<double> as_number(lua_State* L, int index) {
    if (!lua_isnumber(L, index)) return std::nullopt;
    return lua_tonumber(L, index);
}

// The live frame's script id of the table at `index`, or none.
std::optional<uint32_t> live_frame_id(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TTABLE) return std::nullopt;
    const std::expected<widget::FrameHandle, LuaError> frame = object::frame_handle_of(L, index);
    if (!frame) return std::nullopt;
    const model::ModelRef model = model::borrow(L);
    if (model->arena.frame(*frame) == nullptr) return std::nullopt;
    return model->frame_id_of(*frame);
}

float screen_scale(int arrow, const layout::Rect& screen) {
    return arrow_scale(arrow, screen.bottom, screen.left, screen.top, screen.right);
}

int create(lua_State* L) {
    const int arrow = arrow_of(L);
    const std::string_view name = kNames[arrow].create;
    if (lua_type(L, 1) != LUA_TTABLE) object::raise(L, fmt::format("Usage: {}(parent)", name));
    if (!object::decode_id(L, 1)) object::raise(L, fmt::format("{}(): Couldn't find 'this' in parent object", name));
    if (!live_frame_id(L, 1)) object::raise(L, fmt::format("{}(): Wrong object type, expected frame", name));
    if (model::borrow(L)->world_map->arrows[size_t(arrow)]) return 0;

    // A nameless model frame under the parent, made the way CreateFrame makes one.
    lua_settop(L, 1);
    lua_pushnil(L);
    lua_pushnil(L);
    object::value_or_raise(L, object::create_frame(L, "Model", 2, 1, 3));
    const ids::ScriptId id = object::value_or_raise(L, object::decode_id(L, -1));

    const model::ModelMut model = model::borrow_mut(L);
    const std::optional<widget::FrameHandle> frame = model->frames_by_id.get(id);
    if (!frame) object::raise(L, object::stale_frame_message);
    const std::shared_ptr<const widget::kinds::ModelFileFacts> facts =
        model->model_facts_for(modelframe::arrow_model_file);
    modelframe::create_arrow(*model, *frame, screen_scale(arrow, model->screen), facts.get());
    model->world_map->arrows[size_t(arrow)] = id;
    return 0;
}

// The anchor target named by the frame text: "$parent" and what follows it stand for the arrow's
// parent's name and the rest. None when the parent or its name cannot be had.
std::optional<std::string> target_name(lua_State* L, int arrow_index, const std::string& text) {
    if (text.size() < 7 || !text.starts_with("$parent")) return text;
    lua_getfield(L, arrow_index, "GetParent");
    lua_pushvalue(L, arrow_index);
    lua_call(L, 1, 1);  // a failure is the caller's
    std::optional<std::string> parent_name;
    if (lua_type(L, -1) == LUA_TTABLE) {
        lua_getfield(L, -1, "GetName");
        lua_pushvalue(L, -2);
        // A failing, missing or nil GetName is no name.
        if (lua_pcall(L, 1, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING) parent_name = binding_abi::optional_string(L, -1);
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (!parent_name) return std::nullopt;
    return *parent_name + text.substr(7);
}

// Pushes the global of that name and answers its live frame's script id; a lookup that fails, or
// a value that is no live frame, is none (the pushed value stays either way).
std::optional<uint32_t> push_target(lua_State* L, const std::string& name) {
    lua_pushlstring(L, name.data(), name.size());
    lua_pushcfunction(L, [](lua_State* S) {
        lua_gettable(S, LUA_GLOBALSINDEX);
        return 1;
    });
    lua_insert(L, -2);
    if (lua_pcall(L, 1, 1, 0) != 0) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return std::nullopt;
    }
    return live_frame_id(L, lua_gettop(L));
}

int position(lua_State* L) {
    const int arrow = arrow_of(L);
    lua_settop(L, 5);
    if (!push_arrow(L, arrow)) return 0;
    const int self = lua_gettop(L);  // 6
    if (!is_text_or_number(L, 1) || !is_text_or_number(L, 2))
        object::raise(L, fmt::format("Usage: {}(\"point\" \"frame\" [, relativePoint] [, offsetX, offsetY])",
                                     kNames[arrow].position));
    const std::string point = as_string(L, 1);
    if (!object::point_from_str(point)) object::raise(L, "Unknown frame point");

    const std::string text = as_string(L, 2);
    const std::optional<std::string> name = target_name(L, self, text);
    const std::optional<uint32_t> target = name ? push_target(L, *name) : std::nullopt;
    if (!name) lua_pushnil(L);
    const int target_index = lua_gettop(L);  // 7
    if (!target) object::raise(L, fmt::format("Couldn't find frame named '{}'", name.value_or(text)));
    if (*target == model::borrow(L)->world_map->arrows[size_t(arrow)])
        object::raise(L, fmt::format("Error: {} is anchored to itself", *name));

    std::string relative = point;
    double x = 0;
    double y = 0;
    if (is_text_or_number(L, 3)) {
        relative = as_string(L, 3);
        if (!object::point_from_str(relative)) object::raise(L, "Unknown frame point");
        const std::optional<double> ox = as_number(L, 4);
        const std::optional<double> oy = as_number(L, 5);
        if (ox && oy) {
            x = *ox;
            y = *oy;
        }
    }
    lua_getfield(L, self, "SetPoint");
    lua_pushvalue(L, self);
    lua_pushlstring(L, point.data(), point.size());
    lua_pushvalue(L, target_index);
    lua_pushlstring(L, relative.data(), relative.size());
    lua_pushnumber(L, x);
    lua_pushnumber(L, y);
    lua_call(L, 6, 0);
    return 0;
}

int show(lua_State* L) {
    const int arrow = arrow_of(L);
    const bool given = lua_gettop(L) >= 1;
    const bool hide = given && (lua_isnil(L, 1) || !binding_abi::bool_or_default(L, 1, true));
    if (!push_arrow(L, arrow)) return 0;
    const int self = lua_gettop(L);
    const char* method = hide ? "Hide" : "Show";
    lua_getfield(L, self, method);
    if (lua_type(L, -1) != LUA_TFUNCTION)
        object::raise(L, fmt::format("attempt to call a {} value (function '{}')",
                                     binding_abi::value_type_name(L, lua_gettop(L)), method));
    lua_pushvalue(L, self);
    lua_call(L, 1, 0);
    return 0;
}

int update(lua_State* L) {
    const model::ModelMut model = model::borrow_mut(L);
    for (const std::optional<uint32_t> id : model->world_map->arrows) {
        if (!id) continue;
        const std::shared_ptr<const widget::kinds::ModelFileFacts> facts =
            model->model_facts_for(modelframe::arrow_model_file);
        const std::optional<widget::FrameHandle> frame = model->frames_by_id.get(*id);
        if (!frame) object::raise(L, modelframe::stale_message);
        static_cast<void>(modelframe::model_state_or_raise(L, *model, *frame));
        std::optional<float> facing;
        if (model->world_map->player_position) facing = model->world_map->player_facing;
        modelframe::update_arrow(*model, *frame, facts.get(), facing);
    }
    return 0;
}

}  // namespace arrow_detail

float arrow_scale(int arrow, float bottom, float left, float top, float right) {
    const float height = top - bottom;
    float diagonal = 1.6666667f;
    if (height > 0) {
        const float aspect = (right - left) / height;
        diagonal = std::sqrt(aspect * aspect + 1);
    }
    return (1 / diagonal) * (arrow == 0 ? 1.6666666f : 1.1111112f);
}

Step install(lua_State* L) {
    using namespace arrow_detail;
    static constexpr FlaggedGlobal functions[] = {
        {"CreateWorldMapArrowFrame", &create, 0},
        {"PositionWorldMapArrowFrame", &position, 0},
        {"ShowWorldMapArrowFrame", &show, 0},
        {"CreateMiniWorldMapArrowFrame", &create, 1},
        {"PositionMiniWorldMapArrowFrame", &position, 1},
        {"ShowMiniWorldMapArrowFrame", &show, 1},
        {"UpdateWorldMapArrowFrames", &update, -1},
    };
    return set_flagged_globals(L, functions);
}

}  // namespace quarnel_ui::script::worldmap_arrow
