// Held items: the weapons, shield, helm, shoulder pads, nocked ammunition and quiver of a unit hung
// on its attachment points, one root per slot carried by the joint's anchor. Only slots whose value
// changed are touched; a weapon that only moves between hand and sheath is re-hung, not rebuilt.
#pragma once

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/dressing/types.hpp"

namespace quarnel_app::entities {
struct ItemDisplays;
}

namespace quarnel_app::dressing {

// The slots whose item model is cached and finished loading; the rest count as empty this frame.
HeldSlots effective_slots(const HeldItems& held, const entities::ItemDisplays* items);

void attach_held_items(engine::World& world);

// Despawns every entity whose `DespawnWith` owner is gone.
void despawn_orphans(engine::World& world);

}  // namespace quarnel_app::dressing
