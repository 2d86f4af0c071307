// The handlers that move known objects and change how they move: relayed moves, object moves,
// server paths, mode switches, skipped movement time and speed changes.
#pragma once

#include <cstdint>

#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_app::net {

// The relayed movement of the player's own mover, for the local controller.
struct SelfMoveMessage {
    quarnel_protocol::messages::movement::MovementInfo movement;
};
// A forced speed change of the own mover, which the local controller applies and acknowledges.
struct SpeedChangeMessage {
    uint64_t guid = 0;
    uint32_t counter = 0;
    float speed = 0;
    quarnel_protocol::messages::movement::SpeedKind kind{};
};

// A game object's scripted animation, for the game-object animation step.
struct GoCustomAnim {
    uint64_t guid = 0;
    uint32_t animation = 0;
};
// The server announced a game object's despawn animation; its destruction waits for it.
struct DespawnAnimAnnounced {};

}  // namespace quarnel_app::net

namespace quarnel_app::net::objects {

// The server-set movement-mode bits of a unit; 0 when unknown.
uint32_t modes_of(const engine::World& world, uint64_t guid);
// Writes one speed of a unit; false when the unit is not indexed or has no speeds.
bool set_speed(engine::World& world, uint64_t guid, quarnel_protocol::messages::movement::SpeedKind kind, float speed);

// Object moves, skipped time and relayed moves; then paths, game-object answers and animations,
// mode switches and speeds (the object handlers register the two around their own).
void register_motion_handlers(engine::App& app);
void register_path_handlers(engine::App& app);

}  // namespace quarnel_app::net::objects
