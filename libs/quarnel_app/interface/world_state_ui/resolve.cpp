#include "quarnel_app/interface/world_state_ui/resolve.hpp"

#include <charconv>
#include <cstdint>

#include <fmt/format.h>

#include "engine/core/utf8.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"

namespace quarnel_app::world_state_ui {

namespace expand {

bool push(std::string& text, std::string_view piece) {
    std::size_t at = 0;
    while (at < piece.size()) {
        const std::size_t length = engine::utf8::next(piece, at).length;
        if (text.size() + length > kMaxTextBytes) return false;
        text.append(piece.substr(at, length));
        at += length;
    }
    return true;
}

}  // namespace expand

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The world-state id of a reference's digits: an empty run, or one past the unsigned 32-bit range,
// names world state 0.
uint32_t reference_id(std::string_view digits) {
    uint32_t id = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    (void)end;
    return ec == std::errc{} ? id : 0;
}

int32_t shown(const world_state::WorldStates& values, uint32_t id) { return int32_t(values.get(id)); }

// The text with every "%<digits>w" (or "W") replaced by that world state's value. Every marker is
// ASCII, so a byte that is not one of them is never part of a reference and goes on as text. A piece
// that does not fit whole stops where it no longer fits; a later, shorter piece may still go in.
std::string expand_text(std::string_view text, const world_state::WorldStates& values) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '%') {
            std::size_t j = i + 1;
            while (j < text.size() && is_digit(text[j])) ++j;
            if (j < text.size() && (text[j] == 'w' || text[j] == 'W')) {
                const uint32_t id = reference_id(text.substr(i + 1, j - i - 1));
                (void)expand::push(out, fmt::format("{}", shown(values, id)));
                i = j + 1;
                continue;
            }
            // Not a reference: the percent sign stands, and so do the digits after it.
            (void)expand::push(out, "%");
            ++i;
            continue;
        }
        const std::size_t length = engine::utf8::next(text, i).length;
        (void)expand::push(out, text.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace

WorldStateUiView resolve(const WorldStateUiRow& row, const world_state::WorldStates& values) {
    WorldStateUiView view;
    view.text = expand_text(row.text, values);
    view.icon = row.icon;
    view.dynamic_icon = row.dynamic_icon;
    view.tooltip = row.tooltip;
    view.dynamic_tooltip = row.dynamic_tooltip;
    view.extended_ui = row.extended_ui;
    view.state = row.state_variable == 0 ? 1 : shown(values, row.state_variable);
    for (std::size_t k = 0; k < view.extended_states.size(); ++k)
        view.extended_states[k] = shown(values, row.extended_ui_state_variables[k]);
    return view;
}

}  // namespace quarnel_app::world_state_ui
