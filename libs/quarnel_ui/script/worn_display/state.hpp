// The helm and cloak display flags and their toggles for the game side.
#pragma once

#include <cstdint>
#include <vector>

namespace quarnel_ui::script::worn_display {

// The piece a display toggle concerns.
enum class WornDisplay : uint8_t { Helm = 0, Cloak = 1 };

struct WornDisplayState {
    bool helm_shown = true;
    bool cloak_shown = true;
    std::vector<WornDisplay> toggles;  // queued toggle requests, oldest first
};

}  // namespace quarnel_ui::script::worn_display
