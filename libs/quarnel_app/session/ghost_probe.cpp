/*
 * Turns the switch's text into a forced on, a forced off or no override, and keeps the first
 * reading for later calls.
 */
#include "quarnel_app/session/ghost_probe.hpp"

#include "engine/core/env.hpp"
#include "quarnel_app/session/switches.hpp"

namespace quarnel_app {

std::optional<bool> parse_ghost_probe(std::string_view value) {
    const auto first = value.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return std::nullopt;
    value = value.substr(first, value.find_last_not_of(" \t\r\n\f\v") - first + 1);
    // Matching is exact and case-sensitive, so "TRUE" gives no override.
    if (value == "1" || value == "true") return true;
    if (value == "0" || value == "false") return false;
    return std::nullopt;
}

std::optional<bool> ghost_probe() {
    static constexpr engine::env::Once<std::optional<bool>> once{+[]() -> std::optional<bool> {
        const auto v = quarnel_app::switches::ghost_probe.var();
        // An unset variable and an unrecognised value both end as none.
        return v ? parse_ghost_probe(*v) : std::nullopt;
    }};
    return once.get();
}

}  // namespace quarnel_app
