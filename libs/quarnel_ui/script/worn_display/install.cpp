// The helm and cloak display: ShowHelm and ShowCloak record the wish at once (so ShowingHelm
// answers it straight away) and queue one toggle for the game side; the server's answer, stored
// through set_worn_display, has the last word.
#include "quarnel_ui/script/worn_display/worn_display.hpp"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/unit/bindings.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script::worn_display {

namespace worn_display_detail {

// Gives a reference into the state itself, so a write through it lands in the stored flag. Every
// value other than Helm selects the cloak.
bool& shown_flag(WornDisplayState& state, WornDisplay piece) {
    return piece == WornDisplay::Helm ? state.helm_shown : state.cloak_shown;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The result is a view into the caller's bytes, valid only as long as they are. Text of nothing
// but white space ends up empty.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

// Whether the whole text reads as a decimal number equal to 0 ("0", "0.0", "-0", "+0", "0e5").
bool reads_as_zero(std::string_view text) {
    // std::from_chars accepts a leading minus but not a plus, so one plus is taken off by hand.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this test "+-0" would shrink to "-0" and pass as zero.
        if (!text.empty() && (text.front() == '+' || text.front() == '-')) return false;
    }
    if (text.empty()) return false;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // Parsing stops at the first character that doesn't fit, so the end test turns down "0x" and
    // "0 1". A number too small for a double, such as "1e-999", sets the error and doesn't count
    // as zero.
    return error == std::errc{} && end == text.data() + text.size() && value == 0;
}

// Reads the upvalue that `set_piece_function` bound, so it only works inside a closure made there.
WornDisplay piece_of(lua_State* L) {
    return static_cast<WornDisplay>(lua_tointeger(L, lua_upvalueindex(1)));
}

int show_piece(lua_State* L) {
    const WornDisplay piece = piece_of(L);
    const bool shown = shown_arg(L, 1);
    want(*model::borrow_mut(L), piece, shown);
    return 0;
}

int showing_piece(lua_State* L) {
    const WornDisplay piece = piece_of(L);
    // The flag is copied out in a block of its own, so the model reference is gone before the
    // result is pushed.
    bool shown = false;
    {
        const model::ModelRef model = model::borrow(L);
        shown = piece == WornDisplay::Helm ? model->worn_display->helm_shown : model->worn_display->cloak_shown;
    }
    return unit::bindings::push_flag(L, shown);
}

// Sets the global `name` to `fn` closed over the piece.
void set_piece_function(lua_State* L, const char* name, lua_CFunction fn, WornDisplay piece) {
    // The closure takes the integer off the stack and lua_setfield takes the closure, which leaves
    // the stack as it was.
    lua_pushinteger(L, static_cast<lua_Integer>(piece));
    lua_pushcclosure(L, fn, 1);
    lua_setfield(L, LUA_GLOBALSINDEX, name);
}

}  // namespace worn_display_detail

void want(model::Model& model, WornDisplay piece, bool shown) {
    bool& stored = worn_display_detail::shown_flag(model.worn_display, piece);
    // Compares with the last stored wish: hiding a shown helm twice queues one toggle, while
    // hiding and showing it again queues two.
    if (stored == shown) return;
    stored = shown;
    model.worn_display->toggles.push_back(piece);
}

bool shown_arg(lua_State* L, int index) {
    if (index == 0 || index > lua_gettop(L)) return false;
    switch (lua_type(L, index)) {
        case LUA_TNIL: return false;
        case LUA_TBOOLEAN: return lua_toboolean(L, index) != 0;
        case LUA_TNUMBER: return lua_tonumber(L, index) != 0;  // NaN is not 0: true
        // "0" and " 0.0 " give false; "", "false" and "1" give true. The explicit length keeps
        // embedded zero bytes, so "0" followed by one is true as well.
        case LUA_TSTRING: {
            size_t length = 0;
            const char* bytes = lua_tolstring(L, index, &length);
            const std::string_view text(bytes, length);
            if (!binding_abi::is_utf8(text)) return true;
            return !worn_display_detail::reads_as_zero(worn_display_detail::trimmed(text));
        }
        default: return true;
    }
}

Step install(lua_State* L) {
    using namespace worn_display_detail;
    // One function per verb, carrying the piece it serves.
    struct Entry {
        const char* name;
        lua_CFunction fn;
        WornDisplay piece;
    };
    constexpr Entry entries[] = {
        {"ShowHelm", &show_piece, WornDisplay::Helm},
        {"ShowCloak", &show_piece, WornDisplay::Cloak},
        {"ShowingHelm", &showing_piece, WornDisplay::Helm},
        {"ShowingCloak", &showing_piece, WornDisplay::Cloak},
    };
    for (const Entry& entry : entries) {
        // Each global gets its own protected call, and those set before a failure stay set.
        Step step = protect(L, [&entry](lua_State* state) { set_piece_function(state, entry.name, entry.fn, entry.piece); });
        if (!step) return step;
    }
    return {};
}

}  // namespace quarnel_ui::script::worn_display

namespace quarnel_ui::script {

// Writes the flags directly instead of through `want`, so storing an answer queues no toggle.
// Toggles already waiting stay queued.
void UiScript::set_worn_display(bool helm_shown, bool cloak_shown) {
    model::ModelMut model = model_mut();
    model->worn_display->helm_shown = helm_shown;
    model->worn_display->cloak_shown = cloak_shown;
}

std::pair<bool, bool> UiScript::worn_display() {
    const model::ModelRef model = model::host_borrow(lua());
    return {model->worn_display->helm_shown, model->worn_display->cloak_shown};
}

// The exchange leaves an empty queue behind, so each toggle is handed out once.
std::vector<worn_display::WornDisplay> UiScript::take_worn_display_toggles() {
    return std::exchange(model_mut()->worn_display->toggles, {});
}

}  // namespace quarnel_ui::script
