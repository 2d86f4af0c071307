/*
 * Seeds the animation generator and turns its draws into repeat counts.
 */
#include "quarnel_assets/anim_rng.hpp"

#include <chrono>

#include "quarnel_assets/switches.hpp"

namespace quarnel_assets::anim_rng {

void AnimRng::seed_for_session(bool fixed) {
    if (fixed) return;
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    if (ms < 0) {
        state = 1;
        return;
    }
    const auto secs = uint64_t(ms) / 1000, sub = uint64_t(ms) % 1000;
    state = uint32_t(secs) * 1000u + uint32_t(sub);
}

uint32_t AnimRng::replay_count(uint32_t min, uint32_t max) {
    // Drawn even when the span is 0, so each call advances the sequence by one step.
    const uint32_t d = draw();
    const uint64_t span = max >= min ? uint64_t(max - min) : 0;
    // With min 2, max 6 and a draw of 16384 this is 2 + 16384 * 4 / 32768 = 4.
    const uint32_t n = uint32_t(min + (uint64_t(d) * span) / 32768u);
    return n == 0 ? 1 : n;
}

bool capture_run() { return quarnel_assets::switches::capture.set(); }

}  // namespace quarnel_assets::anim_rng
