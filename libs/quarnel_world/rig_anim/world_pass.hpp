// finalize_rig_worlds: the world pass of pose rigs, in BillboardPlace between the joint-entity
// billboards and the cards.
#pragma once

#include "engine/ecs/fwd.hpp"
#include "quarnel_world/rig_anim/compose_scratch.hpp"

namespace quarnel_world::rig_anim {

// Refreshes the rigs that are dirty, whose host moved or that face the camera (parked rigs never),
// then once more, with every anchor placed, the rigs carried by an entity placed by hand.
void finalize_rig_worlds(engine::World& w, RigWorldScratch& scratch);

}  // namespace quarnel_world::rig_anim
