// Re-dressing a player in place: when the equipment changes, the skin is composited again, the
// visible geosets and part groups recomputed, the parts that no longer match despawned, the kept
// ones re-pointed to the new materials and the missing groups spawned.
#pragma once

#include <cstdint>

#include "engine/ecs/fwd.hpp"

namespace quarnel_app::dressing {

struct RedressCounts {
    uint64_t hidden = 0, shown = 0, repointed = 0;
    bool operator==(const RedressCounts&) const = default;
};

// The counts of the last re-dress, for the log and the tests.
struct LastRedress {
    RedressCounts counts;
    uint64_t runs = 0;
};

void redress_player_looks(engine::World& world);

}  // namespace quarnel_app::dressing
