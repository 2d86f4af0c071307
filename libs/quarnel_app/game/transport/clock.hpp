// The one transport clock: a transport's place in its cycle from the instant its state arrived and
// the server's transport time then. Every transport system reads the phase this way.
#pragma once

#include <cstdint>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/transport/components.hpp"

namespace quarnel_app::transport {

// (whole milliseconds since the anchor's instant + its transport time) mod the period, a period of 0
// taken as 1; an instant before the anchor counts as no time elapsed.
uint32_t phase_ms(const TransportAnchor& anchor, Clock::time_point now, uint32_t period_ms);

// The pinned instant when there is one, else the steady clock.
Clock::time_point clock_now(const engine::Option<engine::Res<TransportNow>>& pinned);

}  // namespace quarnel_app::transport
