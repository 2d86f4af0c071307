/*
 * Reads the run speed override from its switch, falling back to the default MoveSpeed when it is
 * unset or unusable.
 */
#include "quarnel_app/player/state.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/core/switches.hpp"

namespace quarnel_app::player {

MoveSpeed MoveSpeed::from_environment() {
    const auto raw = engine::switches::move_speed.var();
    if (!raw) return {};
    std::string_view text = *raw;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    float v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole trimmed text must be a number: " 7.5 " is taken, "7.5x" is not. from_chars also
    // accepts "inf" and "nan", hence the finite test.
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v)) return {};
    return {v, true};
}

}  // namespace quarnel_app::player
