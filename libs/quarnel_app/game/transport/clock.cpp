/*
 * Turns a transport's anchor and an instant into a place in its cycle, and supplies that instant,
 * either pinned or live.
 */
#include "quarnel_app/game/transport/clock.hpp"

#include <algorithm>

namespace quarnel_app::transport {

uint32_t phase_ms(const TransportAnchor& anchor, Clock::time_point now, uint32_t period_ms) {
    const auto since = std::max(now - anchor.arrived, Clock::duration::zero());
    const auto elapsed = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    // Summed in 64 bits before the modulo: 2500 ms elapsed with a timer of 59000 and a period of
    // 60000 gives 1500.
    return uint32_t((elapsed + anchor.timer) % std::max(period_ms, 1u));
}

Clock::time_point clock_now(const engine::Option<engine::Res<TransportNow>>& pinned) {
    return pinned ? (*pinned)->at : Clock::now();
}

}  // namespace quarnel_app::transport
