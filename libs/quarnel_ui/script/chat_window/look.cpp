// The window record's rules: the stock looks, the message-group normalisation, the window number,
// the colour byte and the leading integer that the window and channel functions share.
#include "quarnel_ui/script/chat_window/chat_window.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/chat_types/state.hpp"
#include "quarnel_ui/script/chat_window/edit.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_ui::script::chat_window {

using chat_types::kMessageGroups;
using chat_types::MESSAGE_GROUPS;

namespace chat_window_look_detail {

// Window 1's stock groups are the first ten rows of the group table, whatever their flag.
constexpr size_t kFirstWindowGroups = 10;
// The size of the client's settings array, which the out-of-range message names.
constexpr size_t kSettingsSlots = 10;

}  // namespace chat_window_look_detail

ChatWindowLook ChatWindowLook::stock(size_t index) {
    using chat_window_look_detail::kFirstWindowGroups;
    ChatWindowLook look;
    if (index == 0) {
        look.shown = true;
        for (size_t row = 0; row < kFirstWindowGroups; ++row) look.messages.emplace_back(MESSAGE_GROUPS[row].name);
    } else if (index == 1) {
        look.shown = true;
        look.docked = 1;
        for (size_t row = kFirstWindowGroups; row < kMessageGroups; ++row)
            if (MESSAGE_GROUPS[row].default_on) look.messages.emplace_back(MESSAGE_GROUPS[row].name);
    }
    return look;
}

void ChatWindowLook::normalize_messages() {
    std::array<bool, kMessageGroups> marked{};
    for (const std::string& name : messages)
        if (const std::optional<size_t> row = message_group_index(name)) marked[*row] = true;
    messages.clear();
    for (size_t row = 0; row < kMessageGroups; ++row)
        if (marked[row]) messages.emplace_back(MESSAGE_GROUPS[row].name);
}

std::optional<size_t> message_group_index(std::string_view name) {
    for (size_t row = 0; row < kMessageGroups; ++row)
        if (quarnel_bytes::ascii_iequals(MESSAGE_GROUPS[row].name, name)) return row;
    return std::nullopt;
}

std::expected<size_t, LuaError> window_index(int64_t number) {
    if (number >= 1 && number <= int64_t(kChatWindows)) return size_t(number - 1);
    return std::unexpected(LuaError{fmt::format(
        "chat window {} out of range \u2014 quarnel builds ChatFrame1..ChatFrame{} (the client's settings array "
        "holds {} slots, but only {} have frames)",
        number, kChatWindows, chat_window_look_detail::kSettingsSlots, kChatWindows)});
}

size_t checked_index(lua_State* L, int64_t number) { return object::value_or_raise(L, window_index(number)); }

uint8_t to_byte(double x) {
    if (!std::isfinite(x)) return 0;
    return uint8_t(std::clamp(std::trunc(x * 255.0), 0.0, 255.0));
}

int64_t leading_int(std::string_view text) {
    // Trimming the end as well changes nothing: the digits stop at the first other character.
    std::string_view rest = toc::trim(text);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t value = 0;
    for (const char c : rest) {
        if (c < '0' || c > '9') break;
        const int digit = c - '0';
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return negative ? -value : value;
}

}  // namespace quarnel_ui::script::chat_window
