// Re-dressing a player in place: when the equipment changes, the skin is composited again, the
// visible geosets and part groups recomputed, the parts that no longer match despawned, the kept
// ones re-pointed to the new materials and the missing groups spawned.
#pragma once

#include "engine/ecs/fwd.hpp"

namespace quarnel_app::dressing {

void redress_player_looks(engine::World& world);

}  // namespace quarnel_app::dressing
