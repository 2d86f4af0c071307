// The frame's extrapolation of the units moved by relayed blocks: each is stepped along its last block
// through the world's collision (ground.hpp), its displayed yaw and body twist follow, and units
// silent for too long are traced.
#pragma once

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/session/net/motion/remote.hpp"

namespace engine {
class World;
}

namespace quarnel_app::net::motion::remote {

// The upper body's turn off the displayed yaw (its yaw gap), so a strafing unit keeps looking along
// its facing while its legs run sideways. The body twist applies it to the rig.
using dressing::BodyTwist;

void extrapolate_remote_units(engine::World& world, engine::Local<RunawayWatch> watch,
                              engine::Local<RemoteTraceClock> traced);

}  // namespace quarnel_app::net::motion::remote
