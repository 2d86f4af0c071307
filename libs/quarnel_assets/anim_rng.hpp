// The one random source of model animation: how often a looping clip repeats before the next
// variation, and the raw draws that pick among variations. A 32-bit linear congruential generator,
// seeded from the wall clock once per run, or left at its start value in capture runs so that
// captured frames repeat.
#pragma once

#include <cstdint>

namespace quarnel_assets::anim_rng {

struct AnimRng {
    uint32_t state = 1;

    // Wall-clock milliseconds since the epoch (wrapping), 1 before the epoch; `fixed` keeps the
    // state.
    void seed_for_session(bool fixed);
    // One step; bits 16 to 30 of the new state (0 to 32767).
    uint16_t draw() {
        state = state * 214013u + 2531011u;
        return uint16_t((state >> 16) & 0x7FFF);
    }
    // In [min, max - 1] when max > min, min otherwise; never 0. The generator's own rule: the
    // span max - min is scaled by a 15-bit fraction below 1, so max itself is never drawn (1 and 3
    // give 1 or 2, each half the time).
    uint32_t replay_count(uint32_t min, uint32_t max);
};

// Capture runs (QUARNEL_CAPTURE set to valid text) keep the fixed start value.
bool capture_run();

}  // namespace quarnel_assets::anim_rng
