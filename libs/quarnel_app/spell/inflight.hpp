// The player's casts in flight: the cast travelling to the server until its answer arrives or its
// expected end passes, and the flag the control loop raises in the frame the player starts to move,
// taken by the moved-cancel of casts that forbid it.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/time.hpp"

namespace quarnel_app::spell::inflight {

struct PendingCast {
    std::optional<engine::Instant> expected_end;  // none: no cast in flight
    uint32_t spell = 0;
    bool blocks = false;

    // The spell of a blocking cast still in flight at `now`.
    [[nodiscard]] std::optional<uint32_t> current(engine::Instant now) const {
        if (!expected_end || !blocks || !(now < *expected_end)) return std::nullopt;
        return spell;
    }
};

struct LocalMoveStart {
    bool raised = false;
};

}  // namespace quarnel_app::spell::inflight
