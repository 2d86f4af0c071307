// The scrolling message frame's methods: a bounded history of lines, optionally tagged with an
// id, scrolled by lines, pages or to either end; lines fade only while the view is at the bottom.
#include "quarnel_ui/script/messageframe/scrolling.hpp"

#include <lua.hpp>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/messageframe.hpp"
#include "quarnel_ui/script/messageframe/accessors.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds/messageframe.hpp"

namespace quarnel_ui::script::messageframe::scrolling_detail {

using widget::kinds::ScrollingMessageState;

// Raises through Lua for a stale frame or one of another kind, so callers use the result
// unchecked. It refers into the model and must not outlive the borrow.
ScrollingMessageState& scrolling_state(lua_State* L, model::Model& model, widget::FrameHandle frame) {
    return accessors::message_state_or_raise<ScrollingMessageState>(L, model, frame, "not a ScrollingMessageFrame");
}

// A whole 64-bit signed count: a number (or numeric string) without a fraction, within range.
int64_t scrolling_integer(lua_State* L, int index) {
    // lua_isnumber also accepts strings that Lua can convert, so "128" passes here.
    if (!lua_isnumber(L, index)) {
        object::raise(L, fmt::format("bad argument #{} (number expected, got {})", index,
                                     accessors::message_type_name(L, index)));
    }
    const double value = lua_tonumber(L, index);
    // Written as negated tests so that NaN, which compares false with everything, is refused.
    // Infinity equals its own truncation and is caught by the range instead. The upper bound is
    // exclusive because 2^63 is a valid double but one more than int64_t can hold.
    if (!(std::trunc(value) == value) || !(value >= -9223372036854775808.0 && value < 9223372036854775808.0)) {
        object::raise(L, fmt::format("bad argument #{} (number has no integer representation)", index));
    }
    return int64_t(value);
}

// The whole text as a decimal floating-point number, surrounding white space allowed.
bool scrolling_reads_as_decimal(std::string_view text) {
    // isspace and its relatives need an unsigned char value; a negative char would be undefined.
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    std::string_view body = text;
    // Takes one sign only: "+-5" leaves "-5", which has no leading digit and fails below.
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
    if (body.empty()) return false;
    // Lower-casing a copy lets one spelling cover "INF", "NaN" and the exponent mark "E".
    std::string lower(body);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "inf" || lower == "infinity" || lower == "nan") return true;
    // Digits with an optional point (at least one digit), then an optional exponent.
    size_t i = 0;
    // Counts digits on both sides of the point together, so "5." and ".5" pass while "." does not.
    size_t digits = 0;
    while (i < lower.size() && std::isdigit(static_cast<unsigned char>(lower[i]))) ++i, ++digits;
    if (i < lower.size() && lower[i] == '.') {
        ++i;
        while (i < lower.size() && std::isdigit(static_cast<unsigned char>(lower[i]))) ++i, ++digits;
    }
    if (digits == 0) return false;
    // An exponent mark demands at least one digit after its optional sign: "1e+5" passes, "1e" and
    // "1e+" fail.
    if (i < lower.size() && lower[i] == 'e') {
        ++i;
        if (i < lower.size() && (lower[i] == '+' || lower[i] == '-')) ++i;
        size_t exponent = 0;
        while (i < lower.size() && std::isdigit(static_cast<unsigned char>(lower[i]))) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    // Leftover characters reject the text: "0x10" stops at the x after one digit, and "1 2" at the
    // inner space.
    return i == lower.size();
}

// Takes two argument forms, (text, r, g, b, id) and (text, id), told apart by whether arguments 3
// to 5 all count as numbers. AddMessage("hi", 7) adds a white line with id 7; AddMessage("hi", 1,
// 0, 0, 7) adds a red one with the same id.
int add_message(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    std::optional<std::string> text = binding_abi::optional_string(L, 2);
    // Returns before the receiver's state is resolved, so empty text raises none of
    // scrolling_state's errors.
    if (!text || text->empty()) return 0;
    float r = 1, g = 1, b = 1;
    uint32_t id = 0;
    // A numeric string is enough to choose the colour form, but message_component reads it as 0.
    if (scrolling::is_number(L, 3) && scrolling::is_number(L, 4) && scrolling::is_number(L, 5)) {
        r = accessors::message_component(L, 3);
        g = accessors::message_component(L, 4);
        b = accessors::message_component(L, 5);
        id = scrolling::line_id_of(L, 6);
    } else {
        // With fewer than three numbers the third argument is the id: ("hi", 3, 0.5) gives a white
        // line with id 3. A nil or absent one gives 0, no id.
        id = scrolling::line_id_of(L, 3);
    }
    model::ModelMut model = model::borrow_mut(L);
    scrolling_state(L, *model, frame).add_with_id(std::move(*text), r, g, b, id);
    return 0;
}

int update_color_by_id(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    const uint32_t id = scrolling::line_id_of(L, 2);
    // Missing components become 0, not 1 as for a new line: UpdateColorByID(7, 1) turns the lines
    // of id 7 red.
    const float r = accessors::message_component(L, 3), g = accessors::message_component(L, 4), b = accessors::message_component(L, 5);
    model::ModelMut model = model::borrow_mut(L);
    ScrollingMessageState& state = scrolling_state(L, *model, frame);
    state.update_color_by_id(id, r, g, b);  // id 0 changes nothing
    return 0;
}

// The movement is a template argument, so each instantiation is a separate function with the
// signature a method table needs. Every movement receives the row count, which gives them one
// common type.
template <void (ScrollingMessageState::*Move)(uint32_t)>
int scroll(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    model::ModelMut model = model::borrow_mut(L);
    ScrollingMessageState& state = scrolling_state(L, *model, frame);
    // Counted under the same borrow as the move, since viewport_rows needs the model held; 0 rows
    // are passed on as they are.
    const uint32_t rows = viewport_rows(*model, frame);
    (state.*Move)(rows);
    return 0;
}

int at_top(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    bool top = false;
    {
        model::ModelMut model = model::borrow_mut(L);
        const ScrollingMessageState& state = scrolling_state(L, *model, frame);
        // Adding 1 to the offset avoids size() - 1, which would wrap for an empty history. With 5
        // lines, offset 4 is the top and offset 3 is not; with none or one, offset 0 is the top.
        top = state.offset + 1 >= state.lines.size();
    }
    lua_pushboolean(L, top ? 1 : 0);
    return 1;
}

// Offset 0 is the bottom whatever the history holds, so an empty frame is at the top and at the
// bottom at once.
int at_bottom(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    bool bottom = false;
    {
        model::ModelMut model = model::borrow_mut(L);
        bottom = scrolling_state(L, *model, frame).offset == 0;
    }
    lua_pushboolean(L, bottom ? 1 : 0);
    return 1;
}

int set_max_lines(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    // Read before the model is borrowed; a bad count raises and leaves the limit unchanged.
    const int64_t count = scrolling_integer(L, 2);
    model::ModelMut model = model::borrow_mut(L);
    // The comparison is made while the count is still signed: 0 and -5 become 1, whereas a direct
    // cast of -5 would give a huge limit.
    scrolling_state(L, *model, frame).set_max_lines(count <= 1 ? size_t(1) : size_t(count));
    return 0;
}

// The value is copied out so that the borrow ends before the result is pushed.
int get_max_lines(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    size_t count = 0;
    {
        model::ModelMut model = model::borrow_mut(L);
        count = scrolling_state(L, *model, frame).max_lines;
    }
    lua_pushnumber(L, double(count));
    return 1;
}

int get_num_messages(lua_State* L) {
    const widget::FrameHandle frame = object::check_frame(L, 1);
    size_t count = 0;
    {
        model::ModelMut model = model::borrow_mut(L);
        // Counts the lines held in the history, not the rows in view.
        count = scrolling_state(L, *model, frame).lines.size();
    }
    lua_pushnumber(L, double(count));
    return 1;
}

// Passing scrolling_state to the shared accessors makes them refuse frames of other kinds, as the
// local functions do.
constexpr MethodEntry scrolling_entries[] = {
    {"AddMessage", add_message},
    {"UpdateColorByID", update_color_by_id},
    {"Clear", accessors::clear_lines<scrolling_state>},
    {"ScrollUp", scroll<&ScrollingMessageState::scroll_up>},
    {"ScrollDown", scroll<&ScrollingMessageState::scroll_down>},
    {"ScrollToTop", scroll<&ScrollingMessageState::scroll_to_top>},
    {"ScrollToBottom", scroll<&ScrollingMessageState::scroll_to_bottom>},
    {"PageUp", scroll<&ScrollingMessageState::page_up>},
    {"PageDown", scroll<&ScrollingMessageState::page_down>},
    {"AtTop", at_top},
    {"AtBottom", at_bottom},
    {"SetMaxLines", set_max_lines},
    {"GetMaxLines", get_max_lines},
    {"GetNumMessages", get_num_messages},
    {"SetFading", accessors::set_fading<scrolling_state>},
    {"GetFading", accessors::get_fading<scrolling_state>},
    {"SetTimeVisible", accessors::set_seconds<scrolling_state, &ScrollingMessageState::time_visible>},
    {"GetTimeVisible", accessors::get_seconds<scrolling_state, &ScrollingMessageState::time_visible>},
    {"SetFadeDuration", accessors::set_seconds<scrolling_state, &ScrollingMessageState::fade_duration>},
    {"GetFadeDuration", accessors::get_seconds<scrolling_state, &ScrollingMessageState::fade_duration>},
};

}  // namespace quarnel_ui::script::messageframe::scrolling_detail

namespace quarnel_ui::script::messageframe::scrolling {

bool is_number(lua_State* L, int index) {
    if (index > lua_gettop(L)) return false;
    if (lua_type(L, index) == LUA_TNUMBER) return true;
    // Past this point the value is a string, so lua_tolstring does not convert the stack slot.
    if (lua_type(L, index) != LUA_TSTRING) return false;
    size_t length = 0;
    const char* bytes = lua_tolstring(L, index, &length);
    const std::string_view text(bytes, length);
    // The UTF-8 test comes first, and a failure skips the number reading.
    return binding_abi::is_utf8(text) && scrolling_detail::scrolling_reads_as_decimal(text);
}

// Only real numbers give an id; the string "7" yields 0, unlike a colour argument, where numeric
// strings count.
uint32_t line_id_of(lua_State* L, int index) {
    if (index > lua_gettop(L) || lua_type(L, index) != LUA_TNUMBER) return 0;
    const double value = lua_tonumber(L, index);
    // 2^32 - 1, the largest uint32_t, which a double holds exactly.
    constexpr double kTop = 4294967295.0;
    // A whole number below 2^63 in magnitude arrives as an integer: in range or nothing.
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9223372036854775808.0) {
        // Whole numbers out of range are dropped, not capped: -1 and 4294967296 both give 0.
        return value >= 0 && value <= kTop ? uint32_t(value) : 0;
    }
    // The negated comparison catches NaN along with negative fractions.
    if (!(value >= 0) || std::isinf(value)) return 0;
    // What remains is a positive fraction or a whole number from 2^63 up: 7.9 gives 7 and 1e19
    // gives 4294967295. Capping before the cast matters because converting an out-of-range double
    // is undefined.
    return uint32_t(std::trunc(std::fmin(value, kTop)));
}

// The kind name is a literal and so outlives the state, as install_methods requires; the error
// text is the one scrolling_state raises.
Step install(lua_State* L) {
    return install_methods(L, "ScrollingMessageFrame", "not a ScrollingMessageFrame", scrolling_detail::scrolling_entries,
                           kScrollingMethods);
}

}  // namespace quarnel_ui::script::messageframe::scrolling
