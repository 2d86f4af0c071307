// The chat window settings functions. Every one reads the window number first and its further
// arguments next, then checks the number; setters go through with_look, which marks a window only
// when its look really changed. None of them fires an event.
#include "quarnel_ui/script/chat_window/chat_window.hpp"

#include <lua.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/addon_message/addon_message.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/chat_types/state.hpp"
#include "quarnel_ui/script/chat_window/edit.hpp"
#include "quarnel_ui/script/chat_window/functions.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/region/args.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_ui::script::chat_window {

namespace chat_window_detail {

using char_stats::args::push_flag;
using char_stats::args::push_integer;
using region::args::region_required_number;

// The longest window name, in bytes; a longer one is cut on a character boundary.
constexpr size_t kMaxNameBytes = 31;
// The largest 32-bit signed value, which a double holds exactly, so a size capped to it converts
// to int32_t without overflow.
constexpr double kMaxSize = 2147483647.0;

// Returns name, size, red, green, blue, alpha, shown, locked and the dock position. The last is
// nil for an undocked window, so the count is nine either way.
int get_chat_window_info(lua_State* L) {
    const int64_t number = window_number(L);
    const size_t index = checked_index(L, number);
    const model::ModelRef model = model::borrow(L);
    const ChatWindowLook& look = model->chat_windows[index];
    lua_pushlstring(L, look.name.data(), look.name.size());
    push_integer(L, look.size);
    // Bytes go back to the 0-1 scale, but to_byte truncates, so a value need not return as it was
    // given: 0.5 is stored as 127 (from 127.5) and read back as about 0.498.
    for (const uint8_t byte : look.color) lua_pushnumber(L, double(byte) / 255.0);
    push_flag(L, look.shown);
    push_flag(L, look.locked);
    if (look.docked)
        push_integer(L, *look.docked);
    else
        lua_pushnil(L);
    return 9;
}

int set_chat_window_color(lua_State* L) {
    const int64_t number = window_number(L);
    // Braced initialisation runs left to right, so arguments 2, 3 and 4 are read in that order,
    // all before the model is borrowed.
    const std::array<uint8_t, 3> rgb{to_byte(region_required_number(L, 2)), to_byte(region_required_number(L, 3)),
                                     to_byte(region_required_number(L, 4))};
    // Only the first three of the four colour bytes are written; alpha keeps its value, as red,
    // green and blue do in set_chat_window_alpha.
    with_look(L, number, [&](ChatWindowLook& look) { std::copy(rgb.begin(), rgb.end(), look.color.begin()); });
    return 0;
}

int set_chat_window_alpha(lua_State* L) {
    const int64_t number = window_number(L);
    const uint8_t alpha = to_byte(region_required_number(L, 2));
    with_look(L, number, [&](ChatWindowLook& look) { look.color[3] = alpha; });
    return 0;
}

int set_chat_window_locked(lua_State* L) {
    const int64_t number = window_number(L);
    // This is Lua truth, unlike shown_value: an absent argument, nil and false unlock, while the
    // number 0 and the string "off" lock.
    const bool locked = lua_toboolean(L, 2) != 0;
    with_look(L, number, [&](ChatWindowLook& look) { look.locked = locked; });
    return 0;
}

int set_chat_window_docked(lua_State* L) {
    const int64_t number = window_number(L);
    // Stays empty, which undocks the window, for an absent or nil argument and for a position
    // outside 1-255. Without the range test the cast would wrap, turning 257 into position 1.
    std::optional<uint8_t> docked;
    if (!lua_isnoneornil(L, 2)) {
        const int64_t position = char_stats::args::slot_id(L, 2);
        if (position >= 1 && position <= 255) docked = uint8_t(position);
    }
    with_look(L, number, [&](ChatWindowLook& look) { look.docked = docked; });
    return 0;
}

int set_chat_window_size(lua_State* L) {
    const int64_t number = window_number(L);
    const double size = region_required_number(L, 2);
    std::optional<int32_t> stored;
    // The finite test comes first because NaN and infinity have no integer value to convert. 12.9
    // is stored as 12 and 1e12 as 2147483647; 0.5, 0 and negative sizes give no value.
    if (std::isfinite(size) && size >= 1) stored = int32_t(std::min(std::trunc(size), kMaxSize));
    // with_look is called even when there is nothing to store, so a bad window number still raises
    // its error; the look then stays equal and the window is not marked.
    with_look(L, number, [&](ChatWindowLook& look) {
        if (stored) look.size = *stored;
    });
    return 0;
}

int set_chat_window_name(lua_State* L) {
    const int64_t number = window_number(L);
    std::string name = char_stats::args::optional_text(L, 2).value_or(std::string());
    // The length limit counts bytes, not characters: 30 ASCII letters followed by a two-byte
    // character make 32 bytes and are cut to 30, since a cut at 31 would split the character.
    name.resize(addon_message::cut_on_boundary(name, kMaxNameBytes).size());
    with_look(L, number, [&](ChatWindowLook& look) { look.name = std::move(name); });
    return 0;
}

int set_chat_window_shown(lua_State* L) {
    const int64_t number = window_number(L);
    const bool shown = shown_value(L, 2);
    with_look(L, number, [&](ChatWindowLook& look) { look.shown = shown; });
    return 0;
}

int add_chat_window_messages(lua_State* L) {
    const int64_t number = window_number(L);
    const std::vector<std::string> names = names_of(L, 2);
    // Each name is looked up in the list as it grows, so a repeated argument is added once.
    // Normalising then restores table order, so the argument order has no effect and adding groups
    // already present leaves the look equal and unmarked.
    with_look(L, number, [&](ChatWindowLook& look) {
        for (const std::string& name : names)
            if (std::find(look.messages.begin(), look.messages.end(), name) == look.messages.end())
                look.messages.push_back(name);
        look.normalize_messages();
    });
    return 0;
}

int remove_chat_window_messages(lua_State* L) {
    const int64_t number = window_number(L);
    const std::vector<std::string> names = names_of(L, 2);
    with_look(L, number, [&](ChatWindowLook& look) {
        // Exact comparison is enough because names_of returns the table's own spelling, which the
        // stored list also uses. Erasing keeps the order of the rest, so no normalising is needed.
        std::erase_if(look.messages, [&](const std::string& message) {
            return std::find(names.begin(), names.end(), message) != names.end();
        });
    });
    return 0;
}

int get_chat_window_messages(lua_State* L) {
    const int64_t number = window_number(L);
    const size_t index = checked_index(L, number);
    const model::ModelRef model = model::borrow(L);
    const std::vector<std::string>& messages = model->chat_windows[index].messages;
    // Each group is a separate result, none for an empty list. Their number may exceed the stack
    // slots Lua guarantees a C function, so room is asked for before each push.
    for (const std::string& name : messages) {
        luaL_checkstack(L, 1, "too many message groups");
        lua_pushlstring(L, name.data(), name.size());
    }
    return int(messages.size());
}

}  // namespace chat_window_detail

int64_t window_number(lua_State* L) { return char_stats::args::slot_id(L, 1); }

bool shown_value(lua_State* L, int index) {
    // Compares with the argument count to tell an absent argument (true) from an explicit nil
    // (false).
    if (lua_gettop(L) < index) return true;
    switch (lua_type(L, index)) {
    case LUA_TNIL: return false;
    case LUA_TBOOLEAN: return lua_toboolean(L, index) != 0;
    case LUA_TNUMBER: {
        const double x = lua_tonumber(L, index);
        // The fraction is dropped before the test, so 0.5 is false and -1 is true; NaN and the
        // infinities are false.
        return std::isfinite(x) && std::trunc(x) != 0;
    }
    case LUA_TSTRING: {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, index, &length);
        const std::string_view raw(bytes, length);
        if (!binding_abi::is_utf8(raw)) return true;
        const std::string text = quarnel_bytes::ascii_lower(toc::trim(raw));
        if (text.empty()) return true;
        // Only the leading digits count: "0", "0.9" and a lone "-" give 0 and so false, while "1x"
        // gives true. "+0" starts with neither a minus nor a digit, so it is judged as a word and
        // is true.
        if (text.front() == '-' || (text.front() >= '0' && text.front() <= '9')) return leading_int(text) != 0;
        return text != "off" && text != "disabled";
    }
    default: return true;
    }
}

std::vector<std::string> names_of(lua_State* L, int first) {
    std::vector<std::string> names;
    const int top = lua_gettop(L);
    for (int index = first; index <= top; ++index) {
        // Tests the exact type, so numbers are skipped rather than converted to text in place by
        // lua_tolstring.
        if (lua_type(L, index) != LUA_TSTRING) continue;
        size_t length = 0;
        const char* bytes = lua_tolstring(L, index, &length);
        const std::string_view raw(bytes, length);
        if (!binding_abi::is_utf8(raw)) continue;
        if (const std::optional<size_t> row = message_group_index(toc::trim(raw)))
            names.emplace_back(chat_types::MESSAGE_GROUPS[*row].name);
    }
    return names;
}

Step install(lua_State* L) {
    using namespace chat_window_detail;
    // The array size must match the rows: more rows do not compile, and a larger size would leave
    // empty entries at the end to be registered.
    static constexpr std::array<GlobalFunction, 14> functions{{
        {"GetChatWindowInfo", &get_chat_window_info},
        {"SetChatWindowColor", &set_chat_window_color},
        {"SetChatWindowAlpha", &set_chat_window_alpha},
        {"SetChatWindowLocked", &set_chat_window_locked},
        {"SetChatWindowDocked", &set_chat_window_docked},
        {"SetChatWindowSize", &set_chat_window_size},
        {"SetChatWindowName", &set_chat_window_name},
        {"SetChatWindowShown", &set_chat_window_shown},
        {"AddChatWindowMessages", &add_chat_window_messages},
        {"RemoveChatWindowMessages", &remove_chat_window_messages},
        {"GetChatWindowMessages", &get_chat_window_messages},
        {"AddChatWindowChannel", &add_chat_window_channel},
        {"RemoveChatWindowChannel", &remove_chat_window_channel},
        {"GetChatWindowChannels", &get_chat_window_channels},
    }};
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::chat_window
