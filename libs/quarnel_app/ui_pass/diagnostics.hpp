// What the interface quad mesh builder's last run cost.
#pragma once

#include <cstdint>

namespace quarnel_app::ui_pass {

using Micros = unsigned __int128;

// Zeroed at the start of every run; filled, with `measured` set, only by a run that went through
// batching while measuring was wanted.
struct UiMeshCost {
    Micros total_us = 0;  // from just after the material pruning to the end
    Micros sort_us = 0;   // to the end of the sort
    Micros runs_us = 0;   // from the sort to the end of run building
    Micros apply_us = 0;  // from run building to the end
    uint64_t quads = 0;
    uint64_t batches = 0;
    uint64_t rewrites = 0;
    bool measured = false;
    bool operator==(const UiMeshCost&) const = default;
};

}  // namespace quarnel_app::ui_pass
