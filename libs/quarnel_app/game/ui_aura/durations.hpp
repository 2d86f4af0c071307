// The remaining time the server sends for the player's aura slots, stamped on the real clock so
// that the aura feed can join it to the auras it shows. A slot's stamp is overwritten by the next
// message for that slot and only leaves when the player leaves the world.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace quarnel_app::ui_aura {

struct DurationStamp {
    double duration = 0;    // seconds
    double expires_at = 0;  // real clock
    double set_at = 0;      // real clock
    bool operator==(const DurationStamp&) const = default;
};

struct AuraDurations {
    std::map<uint8_t, DurationStamp> by_slot;

    // Inserts or overwrites the slot's stamp; `now` is the real clock in seconds. Written to the aura
    // trace when it is on.
    void set(uint8_t slot, uint32_t duration_ms, double now);
    [[nodiscard]] const DurationStamp* find(uint8_t slot) const {
        const auto it = by_slot.find(slot);
        return it == by_slot.end() ? nullptr : &it->second;
    }
};

// QUARNEL_AURA_TRACE, read once: unset is none (off); a positive number is the period in seconds,
// any other value 1 second.
[[nodiscard]] std::optional<double> trace_period();

}  // namespace quarnel_app::ui_aura
