// The EditBox method table. Every method resolves its receiver first; the strict ones then raise
// "not an EditBox" for a live frame of another kind, the lenient ones (the setters that go through
// an edit box operation) do nothing on it. Arguments are converted before any state is touched, so
// a method that raises leaves the box as it was.
#include "quarnel_ui/script/editbox_api/methods.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/markup.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/editbox/access.hpp"
#include "quarnel_ui/script/editbox/input.hpp"
#include "quarnel_ui/script/editbox/text_region.hpp"
#include "quarnel_ui/script/font_block.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds/editbox.hpp"

namespace quarnel_ui::script::editbox::methods {

namespace editbox_methods_detail {

using widget::FrameHandle;
using widget::kinds::EditBoxState;

// The two groups share no bit (1 + 2 + 4 = 7 and 8 + 16 + 32 = 56), so one justification byte
// holds both axes and either can be replaced or read on its own.
constexpr uint8_t kHorizontalMask = 1 | 2 | 4;
constexpr uint8_t kVerticalMask = 8 | 16 | 32;

// ---- argument readers ----------------------------------------------------------------------------

[[noreturn]] void raise_number_expected(lua_State* L, int index) {
    // The index counts the receiver, so the first argument a script writes is reported as #2:
    // SetBlinkSpeed("x") raises "bad argument #2 (number expected, got string)".
    object::raise(L, fmt::format("bad argument #{} (number expected, got {})", index,
                                 index > lua_gettop(L) ? "no value" : luaL_typename(L, index)));
}

// A required number (a number or a numeric string).
double required_number(lua_State* L, int index) {
    if (!lua_isnumber(L, index)) raise_number_expected(L, index);
    return lua_tonumber(L, index);
}

// An optional number: absent or nil give `fallback`.
double optional_number(lua_State* L, int index, double fallback) {
    // Only absence and nil select the fallback. A value that is present but not numeric still
    // raises, so an optional argument cannot hide a mistyped one.
    if (lua_isnoneornil(L, index)) return fallback;
    return required_number(L, index);
}

// A text argument: none for absent or nil, the text of a string or number, a conversion error
// raised for anything else.
std::optional<std::string> text_or_none(lua_State* L, int index) {
    // None and the empty string stay distinct here because callers differ: SetText turns none into
    // an empty text, while Insert does nothing at all.
    return object::value_or_raise(L, binding_abi::text_arg(L, index));
}

// A justification word: a string or number argument, else the conversion error.
std::string justify_word(lua_State* L, int index) {
    const int type = lua_type(L, index);
    // The type has to be checked before the conversion: lua_tolstring gives a null pointer for
    // other types, and the string below is built from that pointer. For a number it also turns the
    // stack slot itself into a string.
    if (type != LUA_TSTRING && type != LUA_TNUMBER) {
        object::raise(L, fmt::format("bad argument #{} (string expected, got {})", index,
                                     type == LUA_TNONE ? "no value" : luaL_typename(L, index)));
    }
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return std::string(text, length);
}

// The one argument of SetMaxBytes and SetMaxLetters: exactly one after `self`, read with Lua's
// number coercion (0 when it does not convert), truncated toward zero with saturation.
int64_t limit_argument(lua_State* L, std::string_view usage) {
    // The count includes the receiver. A call with no argument or with two raises the usage text,
    // but an explicit nil counts as an argument: SetMaxBytes(nil) passes this check, reads as 0
    // and so removes the limit.
    if (lua_gettop(L) != 2) object::raise(L, usage);
    return binding_abi::saturating_i64(binding_abi::coerced_number(L, 2));
}

// ---- the number reading of GetNumber --------------------------------------------------------------

bool editbox_number_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Tests the ASCII range directly, so the answer does not depend on the C locale.
bool editbox_number_digit(char c) { return c >= '0' && c <= '9'; }

// Only `text` is folded, so `lower` must already be in lower case. The length test comes first,
// which keeps the loop within both views and refuses mere prefixes such as "in" for "inf".
bool editbox_equals_folded(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != lower[i]) return false;
    return true;
}

// Whether `body` is digits with an optional fraction and an optional exponent, at least one digit
// before the exponent ("5", "5.", ".5", "1e-3"; not ".", "e5", "0x10").
bool editbox_decimal_shape(std::string_view body) {
    // Traced on "1e-3": one digit is counted, the exponent letter and its sign move `i` to 3, the
    // digit moves it to 4, and 4 is the length, so the shape holds. `digits` counts both sides of
    // the point, which is why "5." and ".5" pass while "." does not.
    size_t i = 0;
    size_t digits = 0;
    while (i < body.size() && editbox_number_digit(body[i])) ++i, ++digits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && editbox_number_digit(body[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        // Remembering where the exponent's digits should begin tells "1e5" from "1e" and "1e+",
        // which have none and are refused.
        const size_t exponent_start = i;
        while (i < body.size() && editbox_number_digit(body[i])) ++i;
        if (i == exponent_start) return false;
    }
    // Anything left over refuses the whole text, so "12abc" is not read as 12.
    return i == body.size();
}

}  // namespace editbox_methods_detail

// The text with white space trimmed at both ends, read as a decimal number; 0 when it is none.
double read_number_text(std::string_view text) {
    using namespace editbox_methods_detail;
    while (!text.empty() && editbox_number_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && editbox_number_blank(text.back())) text.remove_suffix(1);
    // The sign is taken off by hand because std::from_chars does not accept a leading plus. Just
    // one is removed: in "--5" the second one reaches the shape test, fails it, and the result is
    // 0. A lone "-" leaves an empty body and gives 0 as well.
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    double value = 0;
    // The words are compared after the sign is gone, so "-Infinity" matches here and is negated at
    // the end.
    if (editbox_equals_folded(text, "inf") || editbox_equals_folded(text, "infinity")) {
        value = HUGE_VAL;
    } else if (editbox_equals_folded(text, "nan")) {
        value = std::nan("");
    } else if (editbox_decimal_shape(text)) {
        // The shape test has already passed, so the conversion is expected to use the whole body.
        // On an out-of-range result from_chars leaves `value` unmodified, still 0, so the branch
        // below has to assign it: "1e400" becomes infinity.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // Out of range: the magnitude overflows to infinity or underflows to zero.
        if (error == std::errc::result_out_of_range) {
            size_t e = text.find_first_of("eE");
            const bool tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
            value = tiny ? 0.0 : HUGE_VAL;
        } else if (error != std::errc{} || end != text.data() + text.size()) {
            return 0;
        }
    } else {
        return 0;
    }
    // The sign is applied once for every accepted form: " -12.5 " is trimmed, loses its sign,
    // reads as 12.5 and returns -12.5.
    return negative ? -value : value;
}

namespace editbox_methods_detail {

// ---- strict methods: state reads and plain field writes ------------------------------------------

int get_text(lua_State* L) {
    // The step returns a copy, so the model is no longer held when the string is pushed. Pushing
    // with the length keeps any zero bytes inside the text.
    const std::string text = with_editbox(L, [](EditBoxState& s) { return s.text; });
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// Text that is no number reads as 0, so a script cannot tell an empty box from one holding "0" by
// this method alone.
int get_number(lua_State* L) {
    const std::string text = with_editbox(L, [](EditBoxState& s) { return s.text; });
    lua_pushnumber(L, read_number_text(text));
    return 1;
}

// Returns the stored limit, which is 0 after SetMaxLetters was given zero or a negative number.
int get_max_letters(lua_State* L) {
    const size_t letters = with_editbox(L, [](EditBoxState& s) { return s.max_letters; });
    lua_pushnumber(L, static_cast<lua_Number>(letters));
    return 1;
}

int set_max_bytes(lua_State* L) {
    // The receiver is resolved before the argument is looked at, so a live frame of another kind
    // raises "not an EditBox" even when the argument count is wrong too.
    const FrameHandle box = check_editbox(L);
    const int64_t limit = limit_argument(L, "Usage: <unnamed>:SetMaxBytes(maxBytes)");
    // Zero and negative limits are stored as no limit, which GetMaxBytes reports as -1:
    // SetMaxBytes(0) then GetMaxBytes() gives -1, while SetMaxBytes(12.9) gives 12. The step
    // writes the limit only and does not touch the text.
    with_eb(L, box, [limit](EditBoxState& s) {
        s.max_bytes = limit > 0 ? std::optional<size_t>(static_cast<size_t>(limit)) : std::nullopt;
    });
    return 0;
}

int get_max_bytes(lua_State* L) {
    const std::optional<size_t> limit = with_editbox(L, [](EditBoxState& s) { return s.max_bytes; });
    lua_pushnumber(L, limit ? static_cast<lua_Number>(*limit) : -1.0);
    return 1;
}

int set_max_letters(lua_State* L) {
    const FrameHandle box = check_editbox(L);
    const int64_t limit = limit_argument(L, "Usage: <unnamed>:SetMaxLetters(maxLetters)");
    // Unlike the byte limit there is no separate empty state: SetMaxLetters(-5) stores 0. The
    // comparison must come before the cast, since a negative value cast to size_t would become a
    // huge limit.
    with_eb(L, box, [limit](EditBoxState& s) { s.max_letters = limit > 0 ? static_cast<size_t>(limit) : 0; });
    return 0;
}

int add_history_line(lua_State* L) {
    const FrameHandle box = check_editbox(L);
    // An absent or nil argument adds an empty line rather than being ignored; a table or another
    // type that is not text raises before the history changes.
    const std::string line = text_or_none(L, 2).value_or(std::string{});
    with_eb(L, box, [&line](EditBoxState& s) { s.add_history_line(line); });
    return 0;
}

int set_history_lines(lua_State* L) {
    const FrameHandle box = check_editbox(L);
    // Clamping at 0 before the cast to size_t keeps a negative count from turning into a huge one;
    // SetHistoryLines(-3) behaves like SetHistoryLines(0) and empties the history.
    const int64_t count = std::max<int64_t>(binding_abi::saturating_i64(required_number(L, 2)), 0);
    with_eb(L, box, [count](EditBoxState& s) {
        s.history_lines = static_cast<size_t>(count);
        // Lines are dropped from the front: with five lines and a count of 3 the first two go and
        // the last three stay. The size test also keeps the unsigned subtraction from wrapping
        // when the new count is the larger one.
        if (s.history.size() > s.history_lines)
            s.history.erase(s.history.begin(),
                            s.history.begin() + static_cast<std::ptrdiff_t>(s.history.size() - s.history_lines));
        // A browse position past the kept lines would name a line that is gone.
        if (s.browse && *s.browse >= s.history.size()) s.end_history_browse();
    });
    return 0;
}

int get_history_lines(lua_State* L) {
    const size_t count = with_editbox(L, [](EditBoxState& s) { return s.history_lines; });
    lua_pushnumber(L, static_cast<lua_Number>(count));
    return 1;
}

int set_blink_speed(lua_State* L) {
    const FrameHandle box = check_editbox(L);
    // The value is narrowed to float, so GetBlinkSpeed can differ slightly from what was set: 0.1
    // comes back as about 0.1000000015.
    const auto seconds = static_cast<float>(required_number(L, 2));
    with_eb(L, box, [seconds](EditBoxState& s) { s.blink_speed = seconds; });
    return 0;
}

int get_blink_speed(lua_State* L) {
    const float seconds = with_editbox(L, [](EditBoxState& s) { return s.blink_speed; });
    lua_pushnumber(L, static_cast<lua_Number>(seconds));
    return 1;
}

int get_text_insets(lua_State* L) {
    // The four values are copied out first and the text region is re-seated afterwards, so this
    // getter also acts on the layout. The receiver is resolved again for that step because
    // with_editbox returns only the step's result.
    const std::array<float, 4> insets = with_editbox(L, [](EditBoxState& s) { return s.text_insets; });
    reseat_text_region(L, check_editbox(L));
    for (const float inset : insets) lua_pushnumber(L, static_cast<lua_Number>(inset));
    return 4;
}

int get_num_letters(lua_State* L) {
    // The count comes from the markup reading of the text, not from its byte length, and the map
    // is built anew on each call.
    const size_t letters = with_editbox(L, [](EditBoxState& s) { return markup::ClassMap(s.text).num_letters(); });
    lua_pushnumber(L, static_cast<lua_Number>(letters));
    return 1;
}

int set_alt_arrow_key_mode(lua_State* L) {
    const FrameHandle box = check_editbox(L);
    // Here the default is true, so SetAltArrowKeyMode() turns the mode on, whereas the flag
    // setters below read a missing argument as false.
    const bool on = binding_abi::bool_or_default(L, 2, true);
    with_eb(L, box, [on](EditBoxState& s) { s.alt_arrow_key_mode = on; });
    return 0;
}

int get_alt_arrow_key_mode(lua_State* L) {
    // Scripts get 1 or nil rather than a boolean, so a comparison with true or false fails; a
    // plain truth test works.
    if (with_editbox(L, [](EditBoxState& s) { return s.alt_arrow_key_mode; }))
        lua_pushnumber(L, 1);
    else
        lua_pushnil(L);
    return 1;
}

// The four flag setters share this body: the field it writes and whether the text region is
// re-justified and re-seated afterwards.
template <bool EditBoxState::*Field, bool Refresh>
int set_flag(lua_State* L) {
    const FrameHandle box = check_editbox(L);
    // Lua's own truth rule applies: a missing argument, nil and false clear the flag, and
    // everything else sets it, the number 0 included. SetNumeric(0) therefore switches numeric
    // mode on.
    const bool on = lua_toboolean(L, 2) != 0;
    with_eb(L, box, [on](EditBoxState& s) { s.*Field = on; });
    // Runs after the field is written so that the refresh sees the new flag. SetMultiLine is the
    // one instance that asks for it; in the others this statement is not compiled in.
    if constexpr (Refresh) object::value_or_raise(L, refresh_text_region(L, 1));
    return 0;
}

// One body serves both axes; the parameter picks the mask and the usage text. An unknown word
// raises before the box is written.
template <bool Horizontal>
int set_justify(lua_State* L) {
    const FrameHandle box = check_editbox(L);
    const std::string word = justify_word(L, 2);
    const std::optional<uint32_t> bits = justify::parse_bits(word);
    if (!bits) object::raise(L, Horizontal ? R"(Usage: <EditBox>:SetJustifyH("justify"))"
                                           : R"(Usage: <EditBox>:SetJustifyV("justify"))");
    const uint8_t mask = Horizontal ? kHorizontalMask : kVerticalMask;
    const auto group = static_cast<uint8_t>(*bits & mask);
    // Replaces one axis and keeps the other. With 10 stored (2 and 8) and a horizontal word that
    // parses to 4, 10 without the mask 7 is 8, and adding 4 stores 12: the vertical bit 8 is
    // unchanged.
    with_eb(L, box, [&](EditBoxState& s) { s.justify = static_cast<uint8_t>((s.justify & ~mask) | group); });
    return 0;
}

// Masks the byte down to one axis before naming it, so the name functions never see bits of the
// other axis.
template <bool Horizontal>
int get_justify(lua_State* L) {
    const uint8_t bits = with_editbox(L, [](EditBoxState& s) { return s.justify; });
    const std::string_view word = Horizontal ? justify::Justify::name_h(bits & kHorizontalMask)
                                             : justify::Justify::name_v(bits & kVerticalMask);
    lua_pushlstring(L, word.data(), word.size());
    return 1;
}

// ---- lenient methods: edit box operations that leave other frames alone --------------------------

int set_text(lua_State* L) {
    // Resolves a frame of any kind, unlike check_editbox; the kind is left to the edit box
    // operation, so calling this on another frame raises nothing.
    const FrameHandle box = object::check_frame(L, 1);
    const std::string text = text_or_none(L, 2).value_or(std::string{});
    editbox::set_text(L, box, text);
    return 0;
}

int set_number(lua_State* L) {
    const FrameHandle box = object::check_frame(L, 1);
    std::string text;
    // Switches on the actual type instead of using lua_isnumber, so a string is taken byte for
    // byte and need not be numeric: "007" stays "007". Only a real number is formatted, and every
    // other type, a missing argument included, raises the usage text.
    switch (lua_type(L, 2)) {
        case LUA_TNUMBER: text = binding_abi::lua_number_text(lua_tonumber(L, 2)); break;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* bytes = lua_tolstring(L, 2, &length);
            text.assign(bytes, length);
            break;
        }
        default: object::raise(L, "Usage: EditBox:SetNumber(number)");
    }
    editbox::set_text(L, box, text);
    return 0;
}

int insert(lua_State* L) {
    const FrameHandle box = object::check_frame(L, 1);
    const std::optional<std::string> text = text_or_none(L, 2);
    // With none there is no insertion at all, whereas an empty string is still handed on to the
    // operation.
    if (text) editbox::insert(L, box, *text, true);
    return 0;
}

int set_focus(lua_State* L) {
    set_focus_handle(L, object::check_frame(L, 1));
    return 0;
}

int clear_focus(lua_State* L) {
    clear_focus_handle(L, object::check_frame(L, 1));
    return 0;
}

int get_input_language(lua_State* L) {
    (void)object::check_frame(L, 1);
    // The answer is fixed and reads no state; the frame check above it still raises for a receiver
    // that does not resolve.
    lua_pushstring(L, "ROMAN");
    return 1;
}

int toggle_input_language(lua_State* L) {
    (void)object::check_frame(L, 1);
    // Changes nothing and returns nothing; only the receiver is checked.
    return 0;
}

int highlight(lua_State* L) {
    const FrameHandle box = object::check_frame(L, 1);
    // HighlightText() passes 0 and -1. Fractions and values outside the 64-bit range are made into
    // integers here, before the operation sees them.
    const int64_t start = binding_abi::saturating_i64(optional_number(L, 2, 0));
    const int64_t end = binding_abi::saturating_i64(optional_number(L, 3, -1));
    editbox::highlight_text(L, box, start, end);
    return 0;
}

int set_text_insets_method(lua_State* L) {
    const FrameHandle box = object::check_frame(L, 1);
    float insets[4];
    // Reads stack slots 2 to 5, and a missing or nil one counts as 0, so SetTextInsets(5) also
    // resets the other three. All four are converted before the call, so a bad fourth argument
    // leaves the old insets in place.
    for (int i = 0; i < 4; ++i) insets[i] = static_cast<float>(optional_number(L, 2 + i, 0));
    editbox::set_text_insets(L, box, insets[0], insets[1], insets[2], insets[3]);
    return 0;
}

// ---- the font block's hooks -----------------------------------------------------------------------

std::expected<widget::RegionHandle, LuaError> text_region_of(lua_State* L, int self_index) {
    // Failures are returned as values rather than raised, leaving the font block to report them.
    // The table test comes first so that a receiver of the wrong type gets its own message.
    if (lua_type(L, self_index) != LUA_TTABLE) return std::unexpected(object::table_expected(L, self_index));
    auto box = object::frame_handle_of(L, self_index);
    if (!box) return std::unexpected(std::move(box.error()));
    // The region is created on demand, so font methods work on a box that has had no text yet. No
    // region means that the frame has no edit box state, hence the message.
    if (std::optional<widget::RegionHandle> region = ensure_text_region(L, *box)) return *region;
    return std::unexpected(LuaError{std::string(not_an_editbox_message)});
}

// The font block calls this after a font method has changed the region's font, so that the region
// is placed again for it.
Step reseat_after_font_change(lua_State* L, int self_index) {
    auto box = object::frame_handle_of(L, self_index);
    if (!box) return std::unexpected(std::move(box.error()));
    reseat_text_region(L, *box);
    return {};
}

// The names are the ones scripts call, and the array order is the order of registration. Font and
// justification methods are missing here because install_font_block adds them to the same table.
constexpr object::Method kEditBoxMethods[] = {
    {"SetText", &set_text},
    {"GetText", &get_text},
    {"SetNumber", &set_number},
    {"GetNumber", &get_number},
    {"Insert", &insert},
    {"SetFocus", &set_focus},
    {"ClearFocus", &clear_focus},
    {"GetInputLanguage", &get_input_language},
    {"ToggleInputLanguage", &toggle_input_language},
    {"HighlightText", &highlight},
    {"GetMaxLetters", &get_max_letters},
    {"SetMaxBytes", &set_max_bytes},
    {"GetMaxBytes", &get_max_bytes},
    {"SetMaxLetters", &set_max_letters},
    {"AddHistoryLine", &add_history_line},
    {"SetHistoryLines", &set_history_lines},
    {"GetHistoryLines", &get_history_lines},
    {"SetBlinkSpeed", &set_blink_speed},
    {"GetBlinkSpeed", &get_blink_speed},
    {"SetTextInsets", &set_text_insets_method},
    {"GetTextInsets", &get_text_insets},
    {"GetNumLetters", &get_num_letters},
    {"SetAltArrowKeyMode", &set_alt_arrow_key_mode},
    {"GetAltArrowKeyMode", &get_alt_arrow_key_mode},
    {"SetAutoFocus", &set_flag<&EditBoxState::auto_focus, false>},
    {"SetNumeric", &set_flag<&EditBoxState::numeric, false>},
    {"SetPassword", &set_flag<&EditBoxState::password, false>},
    {"SetMultiLine", &set_flag<&EditBoxState::multi_line, true>},
};

// Kept apart from the main list so that install_font_block can add these four to whatever table it
// is given.
constexpr object::Method kJustifyMethods[] = {
    {"SetJustifyH", &set_justify<true>},
    {"SetJustifyV", &set_justify<false>},
    {"GetJustifyH", &get_justify<true>},
    {"GetJustifyV", &get_justify<false>},
};

// Copies every pair of the table at `from` into the table at `into` (both absolute indices).
void editbox_methods_copy_into(lua_State* L, int from, int into) {
    // A nil key starts the traversal. `into` must be absolute because the pushes in the loop move
    // the top of the stack.
    lua_pushnil(L);
    while (lua_next(L, from) != 0) {
        // lua_next needs the key again for the next round, but rawset pops a key and a value. The
        // stack goes from key, value to key, key, value, and after the rawset the first key is
        // left for lua_next.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, into);
    }
}

// The body that adds the four justification methods to the table passed as its argument.
int set_justify_methods(lua_State* L) {
    // Index 1 is the table, since this runs as a Lua function with the table as its only argument.
    object::set_methods(L, 1, kJustifyMethods);
    return 0;
}

}  // namespace editbox_methods_detail

// Returns a handle, not a pointer to the state, so nothing of the borrowed model outlives the
// call; users look the state up again through the handle.
widget::FrameHandle check_editbox(lua_State* L) {
    const widget::FrameHandle box = object::check_frame(L, 1);
    // The borrow is confined to the inner block, so the error is raised only once the model has
    // been released. `live` carries out of it the one fact that the choice of message needs.
    bool live = false;
    {
        const model::ModelRef model = model::borrow(L);
        if (editbox::state_in(*model, box) != nullptr) return box;
        live = model->arena.frame(box) != nullptr;
    }
    object::raise(L, live ? not_an_editbox_message : stale_frame_message);
}

Step install_font_block(lua_State* L, int table) {
    using namespace editbox_methods_detail;
    // A relative index would point elsewhere as soon as something is pushed, so it is made
    // absolute first: -1 with five values on the stack becomes 5. Pseudo-indices such as the
    // registry are not stack positions and stay as they are.
    if (table < 0 && table > LUA_REGISTRYINDEX) table = lua_gettop(L) + table + 1;
    if (Step fonts = font_block::install(L, table, &text_region_of, "EditBox", &reseat_after_font_change); !fonts)
        return fonts;
    // Setting fields can raise, so the justification methods are added inside a protected call and
    // a failure comes back as a Step. The function goes on the stack first, then its argument, as
    // a Lua call requires.
    lua_pushcfunction(L, &set_justify_methods);
    lua_pushvalue(L, table);
    return pcall_step(L, 1);
}

Step install(lua_State* L) {
    using namespace editbox_methods_detail;
    // Two results are kept apart: `ran` tells whether the protected body raised an error,
    // `outcome` carries a failure that install_font_block returned normally.
    Step outcome;
    Step ran = protect(L, [&outcome](lua_State* state) {
        lua_newtable(state);
        const int table = lua_gettop(state);
        object::set_methods(state, table, kEditBoxMethods);
        if (Step fonts = install_font_block(state, table); !fonts) {
            // Leaving here happens before the registry is touched, so a failed font block never
            // publishes a half-built table.
            outcome = std::move(fonts);
            return;
        }
        // Frames made before this step hold metatables chained to the table registered then: fill it.
        lua_getfield(state, LUA_REGISTRYINDEX, methods_key);
        if (lua_type(state, -1) == LUA_TTABLE) {
            // The table registered earlier keeps its identity and gains the new entries, which
            // replace those of the same name. lua_getfield has just pushed it, so it is at the
            // top.
            editbox_methods_copy_into(state, table, lua_gettop(state));
        } else {
            // lua_setfield pops the value it stores, so a copy is pushed and `table` stays valid.
            lua_pushvalue(state, table);
            lua_setfield(state, LUA_REGISTRYINDEX, methods_key);
        }
    });
    // A raised error takes precedence, because the body may have stopped before `outcome` was set.
    if (!ran) return ran;
    return outcome;
}

}  // namespace quarnel_ui::script::editbox::methods
