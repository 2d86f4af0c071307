// The minimap's model paths, kept per frame in a registry table under the frame's script id.
#include "quarnel_ui/loader/kinds/minimap_models.hpp"

#include <lua.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/modelframe/modelframe.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::minimap {

namespace {

constexpr const char* kMinimapModelsKey = "__quarnel_minimap_models";

// Pushes the registry table of model paths, made on first use. Raises on exhaustion.
void push_minimap_models_table(lua_State* L) {
    // Both paths leave exactly one new value on the stack, the table. The fresh one is duplicated
    // before it is stored because lua_setfield pops its value.
    lua_getfield(L, LUA_REGISTRYINDEX, kMinimapModelsKey);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kMinimapModelsKey);
}

int minimap_absolute_index(lua_State* L, int index) {
    // With five values on the stack, -1 becomes 5 and -2 becomes 4. Positive indices and
    // pseudo-indices, which lie at or below LUA_REGISTRYINDEX, do not move with the stack and are
    // returned as they are.
    return (index > 0 || index <= LUA_REGISTRYINDEX) ? index : lua_gettop(L) + index + 1;
}

}  // namespace

Step apply_model_attrs(lua_State* L, int frame_index, std::string_view arrow_model, std::string_view player_model) {
    // Fixed to an absolute index first, since a relative one would point elsewhere as soon as
    // something is pushed.
    frame_index = minimap_absolute_index(L, frame_index);
    const auto handle = object::frame_handle_of(L, frame_index);
    if (!handle) return std::unexpected(handle.error());
    {
        // The block ends this borrow before the mutable one further down is taken. The frame
        // pointer must not be used outside it.
        const auto model = model::borrow(L);
        const widget::Frame* frame = model->arena.frame(*handle);
        if (frame == nullptr) return std::unexpected(LuaError{"stale or invalid frame handle"});
        if (frame->kind != widget::FrameKind::Minimap) return std::unexpected(LuaError{"not a Minimap frame"});
    }
    // The id is read before anything is changed, so a failure here leaves both the model child and
    // the stored paths untouched.
    const auto id = object::decode_id(L, frame_index);
    if (!id) return std::unexpected(id.error());
    if (!player_model.empty()) {
        // The minimap's model child shows the player arrow.
        auto model = model::borrow_mut(L);
        // Looked up again because the earlier pointer went with its borrow. A minimap without a
        // model child is passed over without an error, and its paths are still recorded below.
        const widget::Frame* frame = model->arena.frame(*handle);
        const auto* state = frame ? std::get_if<widget::kinds::MinimapState>(&frame->state) : nullptr;
        if (state && state->model_child) modelframe::set_model_file(*model, *state->model_child, std::string(player_model));
    }
    // Building the tables and strings can raise when memory runs out, so it runs protected and the
    // error comes back as the Step.
    return protect(L, [&](lua_State* state) {
        push_minimap_models_table(state);
        // The stack grows to the models table, the id and the new pair. Slot 1 holds the arrow
        // path and slot 2 the player path. The final lua_rawset takes the pair and the id and
        // replaces any earlier entry for this frame. model_paths must convert the id the same way
        // to find it.
        lua_pushnumber(state, static_cast<lua_Number>(*id));
        lua_createtable(state, 2, 0);
        lua_pushlstring(state, arrow_model.data(), arrow_model.size());
        lua_rawseti(state, -2, 1);
        lua_pushlstring(state, player_model.data(), player_model.size());
        lua_rawseti(state, -2, 2);
        lua_rawset(state, -3);
    });
}

std::optional<std::pair<std::string, std::string>> model_paths(lua_State* L, int frame_index) {
    frame_index = minimap_absolute_index(L, frame_index);
    const auto id = object::decode_id(L, frame_index);
    if (!id) return std::nullopt;
    std::optional<std::pair<std::string, std::string>> out;
    const auto read = protect(L, [&](lua_State* state) {
        lua_getfield(state, LUA_REGISTRYINDEX, kMinimapModelsKey);
        // Reading never creates the table. If it or this frame's entry is missing, `out` stays
        // empty.
        if (!lua_istable(state, -1)) return;
        lua_pushnumber(state, static_cast<lua_Number>(*id));
        lua_rawget(state, -2);
        if (!lua_istable(state, -1)) return;
        lua_rawgeti(state, -1, 1);
        // The pair sits at -1 for the first read and at -2 here, because the arrow path now lies
        // above it.
        lua_rawgeti(state, -2, 2);
        size_t arrow_length = 0, player_length = 0;
        const char* arrow = lua_tolstring(state, -2, &arrow_length);
        const char* player = lua_tolstring(state, -1, &player_length);
        // lua_tolstring gives null for a value that is neither a string nor a number, and one such
        // slot discards both paths. The strings are copied while their Lua values are still on the
        // stack.
        if (arrow != nullptr && player != nullptr) {
            out.emplace(std::string(arrow, arrow_length), std::string(player, player_length));
        }
    });
    if (!read) return std::nullopt;
    return out;
}

}  // namespace quarnel_ui::script::minimap
