// The client's uptime clock: the time stamped into every movement block and acknowledgement the
// client writes, in milliseconds since the clock's start instant (set once, at first use).
#pragma once

#include <cstdint>

namespace quarnel_protocol::world::movement {

uint32_t client_uptime_ms();

// Replaces the clock (tests); null restores the monotonic one.
using UptimeSource = uint32_t (*)();
void set_uptime_source(UptimeSource source);

}  // namespace quarnel_protocol::world::movement
