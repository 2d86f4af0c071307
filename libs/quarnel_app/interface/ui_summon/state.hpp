// The summon offer the server last made: who summons, to which area, and until when it may be
// accepted. It stays latched after it is answered or runs out, until a new offer replaces it or
// the session ends.
#pragma once

#include <cstdint>
#include <optional>

namespace quarnel_app::ui_summon {

struct SummonState {
    std::optional<double> expires_at;  // seconds of the real clock's elapsed time
    uint64_t summoner = 0;             // 0: nothing latched
    uint32_t area = 0;
    bool fresh = false;  // "CONFIRM_SUMMON" is still to be fired for it

    // Latches an offer, replacing any earlier one.
    void latch(uint64_t from, uint32_t to_area, uint32_t delay_ms, double now) {
        summoner = from;
        area = to_area;
        expires_at = now + double(delay_ms) / 1000.0;
        fresh = true;
    }
    void clear() { *this = SummonState{}; }
    bool operator==(const SummonState&) const = default;
};

}  // namespace quarnel_app::ui_summon
