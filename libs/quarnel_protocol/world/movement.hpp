// The client's uptime clock, the time stamped into every movement block and acknowledgement the
// client writes, and the plain movement block built from it.
#pragma once

#include <cstdint>

#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_protocol::world::movement {

using messages::movement::MovementInfo;
using wire::Vector3d;

// Milliseconds since the clock's start instant (set once, at the first call in the process), as a
// u32 that wraps after 2^32 ms; never 0 (a 0 reads as 1), so the first call answers 1.
uint32_t client_uptime_ms();

// Replaces the clock (tests); null restores the monotonic one. The never-0 rule applies to it too.
using UptimeSource = uint32_t (*)();
void set_uptime_source(UptimeSource source);

// A position and the facing there, passed together.
struct Pose {
    Vector3d position;
    float orientation = 0;
};

// The plain movement block: the flags, the position, the facing as orientation, the client time now,
// pitch 0, fall time 0, no transport and no jump.
MovementInfo movement_info(const Vector3d& position, float facing, uint32_t flags);

}  // namespace quarnel_protocol::world::movement
