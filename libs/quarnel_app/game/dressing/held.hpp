// Held items: the weapons, shield, helm, shoulder pads, nocked ammunition and quiver of a unit hung
// on its attachment points, one root per slot carried by the joint's anchor. Only slots whose value
// changed are touched; a weapon that only moves between hand and sheath is re-hung, not rebuilt.
// A root carries what the item model brings along: its parts and cards, its own small rig when it
// has skinned parts, a bow's string, a blade's trail, a pole's tip, its emitters, lights and
// ribbons, and the portrait mirrors the booths copy it from.
#pragma once

#include <span>

#include <glm/glm.hpp>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_assets/model/skeleton.hpp"

namespace quarnel_app::entities {
struct ItemDisplays;
}
namespace quarnel_app::entities::display {
struct DisplayModel;
}

namespace quarnel_app::dressing {

// The slots whose item model is cached and finished loading; the rest count as empty this frame.
HeldSlots effective_slots(const HeldItems& held, const entities::ItemDisplays* items);

// A joint's model-space rest position: its rest offset plus those of its ancestors. The walk takes
// at most as many steps as there are joints, so a parent loop ends it; a joint past the list is
// the origin.
glm::vec3 joint_rest(std::span<const quarnel_assets::model::ModelJoint> joints, uint16_t joint);

// Whether a ranged weapon's model bends on its own: it has joints and animations, and its
// animation lookup maps animation 160 or 161, the two a flexing weapon plays.
bool item_flexes(const entities::display::DisplayModel& model);

void attach_held_items(engine::World& world);

// Despawns every entity whose `DespawnWith` owner is gone.
void despawn_orphans(engine::World& world);

}  // namespace quarnel_app::dressing
