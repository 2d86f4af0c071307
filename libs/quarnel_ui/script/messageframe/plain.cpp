// The plain message frame's methods: lines in, fading and insert mode. The lines live in the
// frame's kind state; the host's tick ages and trims them.
#include "quarnel_ui/script/messageframe/plain.hpp"

#include <lua.hpp>

#include <cctype>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/messageframe.hpp"
#include "quarnel_ui/script/messageframe/accessors.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds/messageframe.hpp"

namespace quarnel_ui::script::messageframe::plain_detail {

using widget::kinds::MessageFrameState;

// The receiver's state under the held model; raises "stale frame handle" or "not a MessageFrame".
MessageFrameState& plain_state(lua_State* L, model::Model& model, widget::FrameHandle frame) {
    // The reference points into the model, so it is usable only as long as the caller's borrow
    // lasts.
    return accessors::message_state_or_raise<MessageFrameState>(L, model, frame, "not a MessageFrame");
}

// Colour is all or nothing: red, green and blue must each be present and not nil, else the line is
// white and a sixth argument is ignored. AddMessage("hi", 1, 0.5) is therefore white, while ("hi",
// 1, false, 0) is red, since a component that is no number reads as 0.
int add_message(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    std::optional<std::string> text = binding_abi::optional_string(L, 2);
    // Missing or empty text ends the call before plain_state looks at the receiver, so neither of
    // its errors is raised then.
    if (!text || text->empty()) return 0;
    float r = 1, g = 1, b = 1, a = 1;
    if (!lua_isnoneornil(L, 3) && !lua_isnoneornil(L, 4) && !lua_isnoneornil(L, 5)) {
        r = accessors::message_component(L, 3);
        g = accessors::message_component(L, 4);
        b = accessors::message_component(L, 5);
        if (lua_type(L, 6) == LUA_TNUMBER) a = float(lua_tonumber(L, 6));
    }
    model::ModelMut model = model::borrow_mut(L);
    MessageFrameState& state = plain_state(L, *model, frame);
    state.add(std::move(*text), r, g, b, a);
    // Nothing else bounds a frame that neither fades nor shows a row: keep the newest lines only.
    if (!state.fading && state.lines.size() > kUnseenLineCap && viewport_rows(*model, frame) == 0) {
        // The size test above keeps this subtraction inside the deque or vector range: with 4097
        // lines exactly one, the oldest, goes.
        state.lines.erase(state.lines.begin(), state.lines.end() - std::ptrdiff_t(kUnseenLineCap));
    }
    return 0;
}

// Matches the whole trimmed word without regard to ASCII case: " bottom " is true, "BOTTOMS"
// false. The casts to unsigned char are needed because isspace is undefined for negative values.
bool plain_is_bottom(std::string_view word) {
    while (!word.empty() && std::isspace(static_cast<unsigned char>(word.front()))) word.remove_prefix(1);
    while (!word.empty() && std::isspace(static_cast<unsigned char>(word.back()))) word.remove_suffix(1);
    constexpr std::string_view bottom = "BOTTOM";
    // Equal lengths keep bottom[i] in range in the loop below.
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
    // Tests the exact type, so a number is not turned into a string on the stack; whatever is not
    // a string selects the top.
    if (lua_type(L, 2) == LUA_TSTRING) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, 2, &length);
        const std::string_view word(bytes, length);
        // Raised before the model is borrowed, leaving the previous mode in place.
        if (!binding_abi::is_utf8(word)) object::raise(L, "bad argument #2 (invalid UTF-8)");
        bottom = plain_is_bottom(word);
    }
    model::ModelMut model = model::borrow_mut(L);
    plain_state(L, *model, frame).insert_mode = bottom ? 1 : 0;
    return 0;
}

// The borrow ends with the inner scope, before lua_pushstring, which can allocate and run the
// collector.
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

// The shared accessors become plain C functions here: plain_state fixes the kind they accept, and
// the member pointer picks the field a seconds method works on.
constexpr MethodEntry plain_entries[] = {
    {"AddMessage", add_message},
    {"Clear", accessors::clear_lines<plain_state>},
    {"SetInsertMode", set_insert_mode},
    {"GetInsertMode", get_insert_mode},
    {"SetFading", accessors::set_fading<plain_state>},
    {"GetFading", accessors::get_fading<plain_state>},
    {"SetTimeVisible", accessors::set_seconds<plain_state, &MessageFrameState::time_visible>},
    {"GetTimeVisible", accessors::get_seconds<plain_state, &MessageFrameState::time_visible>},
    {"SetFadeDuration", accessors::set_seconds<plain_state, &MessageFrameState::fade_duration>},
    {"GetFadeDuration", accessors::get_seconds<plain_state, &MessageFrameState::fade_duration>},
};

}  // namespace quarnel_ui::script::messageframe::plain_detail

namespace quarnel_ui::script::messageframe::plain {

// The error text equals the one plain_state raises, so font methods and line methods reject a
// frame alike.
Step install(lua_State* L) {
    return install_methods(L, "MessageFrame", "not a MessageFrame", plain_detail::plain_entries, kPlainMethods);
}

}  // namespace quarnel_ui::script::messageframe::plain
