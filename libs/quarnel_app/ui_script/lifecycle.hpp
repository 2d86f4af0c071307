// The interface load that follows entering the world, as the loading cover sees it: the resource
// exists while that load is pending, and tells how far it got.
#pragma once

#include <algorithm>
#include <cstdint>

namespace quarnel_app::ui_script::lifecycle {

struct PendingEntryUiLoad {
    uint32_t done = 0;
    uint32_t total = 0;
    // done ÷ total clamped to 1; 0 while nothing is counted.
    [[nodiscard]] float fraction() const { return total == 0 ? 0.0f : std::min(float(done) / float(total), 1.0f); }
};

}  // namespace quarnel_app::ui_script::lifecycle
