/*
 * Looks up an interface string by key and fills in its arguments, folding a missing lookup, a
 * missing text and an empty result into none.
 */
#include "quarnel_app/interface/ui_tooltip/keyed.hpp"

#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_tooltip {

std::optional<std::string> keyed(const Lookup& lookup, std::string_view key, std::span<const Arg> args) {
    if (!lookup) return std::nullopt;
    const std::optional<std::string> pattern = lookup(key);
    if (!pattern) return std::nullopt;
    std::string filled = quarnel_ui::strings::fill(*pattern, args);
    if (filled.empty()) return std::nullopt;
    return filled;
}

Lookup global_strings(const quarnel_ui::script::UiScript& host) {
    // Holds the host by reference, so the lookup must not outlive it.
    return [&host](std::string_view key) { return quarnel_ui::strings::global(host.lua(), key); };
}

}  // namespace quarnel_app::ui_tooltip
