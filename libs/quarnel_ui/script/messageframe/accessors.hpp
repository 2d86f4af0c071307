// What the plain and the scrolling message frame's methods read and write alike: the receiver's
// kind state, colour components, required numbers, and the clear, fading and seconds methods.
// `StateOf` is a kind's `State& (lua_State*, model::Model&, widget::FrameHandle)` that raises for
// a stale or foreign receiver.
#pragma once

#include <lua.hpp>

#include <variant>

#include <fmt/format.h>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::messageframe::accessors {

// The receiver's `State` under the held model; raises "stale frame handle" or `kind_error`.
template <class State>
State& message_state_or_raise(lua_State* L, model::Model& model, widget::FrameHandle frame, const char* kind_error) {
    widget::Frame* record = model.arena.frame_mut(frame);
    if (!record) object::raise(L, "stale frame handle");
    auto* state = std::get_if<State>(&record->state);
    if (!state) object::raise(L, kind_error);
    return *state;
}

// A Lua number, or 0 for anything else.
inline float message_component(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TNUMBER ? float(lua_tonumber(L, index)) : 0.0f;
}

// The type name a usage error gives for the argument at `index`: "no value" past the top.
inline const char* message_type_name(lua_State* L, int index) {
    return index > lua_gettop(L) ? "no value" : lua_typename(L, lua_type(L, index));
}

// A required number (a number or a numeric string) as a 32-bit float.
inline float message_number(lua_State* L, int index) {
    if (!lua_isnumber(L, index)) {
        object::raise(L, fmt::format("bad argument #{} (number expected, got {})", index, message_type_name(L, index)));
    }
    return float(lua_tonumber(L, index));
}

template <auto StateOf>
int clear_lines(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    model::ModelMut model = model::borrow_mut(L);
    StateOf(L, *model, frame).clear();
    return 0;
}

template <auto StateOf>
int set_fading(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    const bool on = lua_toboolean(L, 2) != 0;
    model::ModelMut model = model::borrow_mut(L);
    StateOf(L, *model, frame).fading = on;
    return 0;
}

template <auto StateOf>
int get_fading(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    bool on = false;
    {
        model::ModelMut model = model::borrow_mut(L);
        on = StateOf(L, *model, frame).fading;
    }
    if (on) lua_pushnumber(L, 1);
    else lua_pushnil(L);
    return 1;
}

// Seconds as the setters keep them: above 0 as given, anything else (NaN included) 0.
template <auto StateOf, auto Field>
int set_seconds(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    const float given = message_number(L, 2);
    const float seconds = given > 0.0f ? given : 0.0f;
    model::ModelMut model = model::borrow_mut(L);
    StateOf(L, *model, frame).*Field = seconds;
    return 0;
}

template <auto StateOf, auto Field>
int get_seconds(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    float seconds = 0;
    {
        model::ModelMut model = model::borrow_mut(L);
        seconds = StateOf(L, *model, frame).*Field;
    }
    lua_pushnumber(L, double(seconds));
    return 1;
}

}  // namespace quarnel_ui::script::messageframe::accessors
