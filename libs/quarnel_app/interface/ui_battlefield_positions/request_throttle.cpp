/*
 * Reads the engine clock and spaces requests by a timestamp the caller owns.
 */
#include "quarnel_app/interface/ui_battlefield_positions/request_throttle.hpp"

namespace quarnel_app::ui_battlefield_positions {

engine::Duration engine_now(const engine::Option<engine::Res<engine::FrameTime>>& time) {
    return time ? (*time)->elapsed() : engine::Duration::zero();
}

bool admit_request(std::optional<engine::Duration>& last, engine::Duration now) {
    // After a send at 10 s, 14.9 s is refused and 15 s passes.
    if (last && now >= *last && now - *last < kRequestPeriod) return false;
    last = now;
    return true;
}

}  // namespace quarnel_app::ui_battlefield_positions
