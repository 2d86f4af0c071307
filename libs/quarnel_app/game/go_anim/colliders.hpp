// Game-object colliders: a door (type 0) or a type 1 object blocks the way only while its
// replicated state is closed, and a ghost passes through every door.
#pragma once

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_world/collision.hpp"

namespace quarnel_app::go_anim {

// Whether a game object of this type and state blocks: only types 0 and 1 follow their state, and
// only state 1 (closed) blocks; every other type keeps its collider as it is.
bool follows_state(uint32_t type);
bool closed(const net::ObjectFields& fields);

// Switches the collider of a door or type 1 object when the collider arrives and whenever its
// state field changes: off (ColliderDisabled) unless the state reads closed.
void drive_go_collision(
    engine::Commands commands,
    engine::Query<engine::Entity, const net::ObjectStore&, engine::Opt<const quarnel_world::collision::ColliderDisabled>,
                  engine::With<quarnel_world::collision::Collider>>
        colliders,
    engine::Query<engine::Entity, engine::Added<quarnel_world::collision::Collider>> added,
    engine::MessageReader<net::FieldChanged> changes);

// While the player is a ghost, every door collider is left out of the player's movement traces.
void publish_ghost_door_exclusions(
    engine::ResMut<quarnel_world::collision::MoverTraceExclusions> exclusions,
    engine::Query<const net::ObjectStore&, engine::With<net::Embodied>> embodied,
    engine::Query<engine::Entity, const net::ObjectStore&, const net::NetEntity&, engine::With<quarnel_world::collision::Collider>>
        colliders);

}  // namespace quarnel_app::go_anim
