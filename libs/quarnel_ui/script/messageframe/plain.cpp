// The plain message frame's methods: lines in, fading and insert mode. The lines live in the
// frame's kind state; the host's tick ages and trims them.
#include "quarnel_ui/script/messageframe/plain.hpp"

#include <lua.hpp>

#include <cctype>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <fmt/format.h>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/messageframe.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds/messageframe.hpp"

namespace quarnel_ui::script::messageframe::plain_detail {

using widget::kinds::MessageFrameState;

// The receiver's state under the held model; raises "stale frame handle" or "not a MessageFrame".
MessageFrameState& plain_state(lua_State* L, model::Model& model, widget::FrameHandle frame) {
    widget::Frame* record = model.arena.frame_mut(frame);
    if (!record) object::raise(L, "stale frame handle");
    auto* state = std::get_if<MessageFrameState>(&record->state);
    if (!state) object::raise(L, "not a MessageFrame");
    return *state;
}

// A Lua number, or 0 for anything else.
float plain_component(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TNUMBER ? float(lua_tonumber(L, index)) : 0.0f;
}

// A required number (a number or a numeric string) as a 32-bit float.
float plain_number(lua_State* L, int index) {
    if (!lua_isnumber(L, index)) {
        const char* got = index > lua_gettop(L) ? "no value" : lua_typename(L, lua_type(L, index));
        object::raise(L, fmt::format("bad argument #{} (number expected, got {})", index, got));
    }
    return float(lua_tonumber(L, index));
}

// Seconds as the setters keep them: above 0 as given, anything else (NaN included) 0.
float plain_seconds(float seconds) { return seconds > 0.0f ? seconds : 0.0f; }

int add_message(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    std::optional<std::string> text = binding_abi::optional_string(L, 2);
    if (!text || text->empty()) return 0;
    float r = 1, g = 1, b = 1, a = 1;
    if (!lua_isnoneornil(L, 3) && !lua_isnoneornil(L, 4) && !lua_isnoneornil(L, 5)) {
        r = plain_component(L, 3);
        g = plain_component(L, 4);
        b = plain_component(L, 5);
        if (lua_type(L, 6) == LUA_TNUMBER) a = float(lua_tonumber(L, 6));
    }
    model::ModelMut model = model::borrow_mut(L);
    MessageFrameState& state = plain_state(L, *model, frame);
    state.add(std::move(*text), r, g, b, a);
    // Nothing else bounds a frame that neither fades nor shows a row: keep the newest lines only.
    if (!state.fading && state.lines.size() > kUnseenLineCap && viewport_rows(*model, frame) == 0) {
        state.lines.erase(state.lines.begin(), state.lines.end() - std::ptrdiff_t(kUnseenLineCap));
    }
    return 0;
}

int clear(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    model::ModelMut model = model::borrow_mut(L);
    plain_state(L, *model, frame).clear();
    return 0;
}

bool plain_is_bottom(std::string_view word) {
    while (!word.empty() && std::isspace(static_cast<unsigned char>(word.front()))) word.remove_prefix(1);
    while (!word.empty() && std::isspace(static_cast<unsigned char>(word.back()))) word.remove_suffix(1);
    constexpr std::string_view bottom = "BOTTOM";
    if (word.size() != bottom.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (c != bottom[i]) return false;
    }
    return true;
}

int set_insert_mode(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    bool bottom = false;
    if (lua_type(L, 2) == LUA_TSTRING) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, 2, &length);
        const std::string_view word(bytes, length);
        if (!binding_abi::is_utf8(word)) object::raise(L, "bad argument #2 (invalid UTF-8)");
        bottom = plain_is_bottom(word);
    }
    model::ModelMut model = model::borrow_mut(L);
    plain_state(L, *model, frame).insert_mode = bottom ? 1 : 0;
    return 0;
}

int get_insert_mode(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    bool bottom = false;
    {
        model::ModelMut model = model::borrow_mut(L);
        bottom = plain_state(L, *model, frame).insert_mode != 0;
    }
    lua_pushstring(L, bottom ? "BOTTOM" : "TOP");
    return 1;
}

int set_fading(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    const bool on = lua_toboolean(L, 2) != 0;
    model::ModelMut model = model::borrow_mut(L);
    plain_state(L, *model, frame).fading = on;
    return 0;
}

int get_fading(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    bool on = false;
    {
        model::ModelMut model = model::borrow_mut(L);
        on = plain_state(L, *model, frame).fading;
    }
    if (on) lua_pushnumber(L, 1);
    else lua_pushnil(L);
    return 1;
}

template <float MessageFrameState::*Field>
int set_seconds(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    const float seconds = plain_seconds(plain_number(L, 2));
    model::ModelMut model = model::borrow_mut(L);
    plain_state(L, *model, frame).*Field = seconds;
    return 0;
}

template <float MessageFrameState::*Field>
int get_seconds(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    float seconds = 0;
    {
        model::ModelMut model = model::borrow_mut(L);
        seconds = plain_state(L, *model, frame).*Field;
    }
    lua_pushnumber(L, double(seconds));
    return 1;
}

int plain_store(lua_State* L) {
    lua_settable(L, 1);
    return 0;
}

struct PlainEntry {
    const char* name;
    lua_CFunction function;
};

constexpr PlainEntry plain_entries[] = {
    {"AddMessage", add_message},
    {"Clear", clear},
    {"SetInsertMode", set_insert_mode},
    {"GetInsertMode", get_insert_mode},
    {"SetFading", set_fading},
    {"GetFading", get_fading},
    {"SetTimeVisible", set_seconds<&MessageFrameState::time_visible>},
    {"GetTimeVisible", get_seconds<&MessageFrameState::time_visible>},
    {"SetFadeDuration", set_seconds<&MessageFrameState::fade_duration>},
    {"GetFadeDuration", get_seconds<&MessageFrameState::fade_duration>},
};

}  // namespace quarnel_ui::script::messageframe::plain_detail

namespace quarnel_ui::script::messageframe::plain {

Step install(lua_State* L) {
    lua_newtable(L);
    const int table = lua_gettop(L);
    auto fail = [&](Step step) {
        lua_settop(L, table - 1);
        return step;
    };
    if (Step step = install_justify(L, table, "MessageFrame"); !step) return fail(step);
    for (const plain_detail::PlainEntry& entry : plain_detail::plain_entries) {
        lua_pushcfunction(L, plain_detail::plain_store);
        lua_pushvalue(L, table);
        lua_pushstring(L, entry.name);
        lua_pushcfunction(L, entry.function);
        if (Step stored = pcall_step(L, 3); !stored) return fail(stored);
    }
    if (Step step = install_font_block(L, table, "MessageFrame", "not a MessageFrame"); !step) return fail(step);
    if (Step step = publish_methods(L, table, kPlainMethods); !step) return fail(step);
    lua_settop(L, table - 1);
    return {};
}

}  // namespace quarnel_ui::script::messageframe::plain
