// The battleground's heavy requests (the team-mates' positions, the score board) cost the server a
// full answer, and the interface may ask for them every frame: one goes out at most every five
// seconds of the engine clock, and calls in between are dropped, not queued.
#pragma once

#include <chrono>
#include <optional>

#include "engine/core/time.hpp"
#include "engine/ecs/system_param.hpp"

namespace quarnel_app::ui_battlefield_positions {

inline constexpr engine::Duration kRequestPeriod = std::chrono::seconds(5);

// The engine clock's time since start; zero without the clock.
[[nodiscard]] engine::Duration engine_now(const engine::Option<engine::Res<engine::FrameTime>>& time);

// Whether a request may go out at `now` after the one sent at `last` (none: never sent). When it
// may, `last` becomes `now`. A clock that stands behind the last send (a replaced clock) lets the
// request through, so that the requests cannot stall until it catches up.
[[nodiscard]] bool admit_request(std::optional<engine::Duration>& last, engine::Duration now);

}  // namespace quarnel_app::ui_battlefield_positions
