// The remaining time the server sends for the player's aura slots, stamped on the real clock so
// that the aura feed can join it to the auras it shows.
#pragma once

#include <cstdint>
#include <map>

namespace quarnel_app::ui_aura {

struct DurationStamp {
    double duration = 0;    // seconds
    double expires_at = 0;  // real clock
    double set_at = 0;      // real clock
    bool operator==(const DurationStamp&) const = default;
};

struct AuraDurations {
    std::map<uint8_t, DurationStamp> by_slot;

    // Inserts or overwrites the slot's stamp; `now` is the real clock in seconds.
    void set(uint8_t slot, uint32_t duration_ms, double now) {
        const double duration = double(duration_ms) / 1000.0;
        by_slot[slot] = DurationStamp{duration, now + duration, now};
    }
};

}  // namespace quarnel_app::ui_aura
