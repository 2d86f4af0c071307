/*
 * Turns the text of the move speed switch into a MoveSpeed, falling back to the defaults when the
 * text is absent or unusable.
 */
#include "quarnel_app/game/player/state.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

#include "quarnel_app/session/switches.hpp"

namespace quarnel_app::player {

std::optional<float> move_speed_override(std::optional<std::string_view> raw) {
    if (!raw) return std::nullopt;
    std::string_view text = *raw;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    float v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole trimmed text must parse: " 9.5 " gives 9.5, while "9.5x" stops early and gives
    // none. The finite test is needed because from_chars accepts "inf" and "nan".
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v) || v <= 0.0f) return std::nullopt;
    return v;
}

MoveSpeed MoveSpeed::from_environment() {
    if (const auto run = move_speed_override(quarnel_app::switches::move_speed.var())) return {*run, true};
    return {};
}

}  // namespace quarnel_app::player
