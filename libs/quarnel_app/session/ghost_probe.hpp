// The QUARNEL_GHOST_PROBE switch: the ghost look forced on or off for a probe run, whatever the
// player's own state says. The world's viewer and the death fade both take it.
#pragma once

#include <optional>
#include <string_view>

namespace quarnel_app {

// Forced on, forced off, or none (read once).
std::optional<bool> ghost_probe();
// The same reading of one value: "1" or "true" on, "0" or "false" off, white space around ignored.
std::optional<bool> parse_ghost_probe(std::string_view value);

}  // namespace quarnel_app
