// The summon confirmation state the script model keeps.
#pragma once

#include <cstdint>
#include <string>

namespace quarnel_ui::script::summon {

// Who summons the player, to where, and how long is left to accept; empty texts and 0 before any
// summon, a text empty while it is not known, and 0 ms once the time is up.
struct SummonConfirmUiState {
    std::string summoner;
    std::string area;
    uint32_t time_left_ms = 0;
    bool operator==(const SummonConfirmUiState&) const = default;
};

}  // namespace quarnel_ui::script::summon
