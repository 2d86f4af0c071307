// The player's cast travelling to the server, until its answer arrives or its expected end passes.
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

}  // namespace quarnel_app::spell::inflight
