// The render side of a tween: a value that moves linearly to its target over a number of frames.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine::audio::detail {

struct Glide {
    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    std::uint32_t remaining = 0;

    static Glide at(float value) { return Glide{value, value, 0.0f, 0}; }

    // Starts a glide from the current value; `seconds` ≤ 0 (or NaN) jumps at once.
    void set(float to, double seconds, std::uint32_t sample_rate) {
        const double frames = seconds * static_cast<double>(sample_rate);
        target = to;
        if (!(frames >= 1.0)) {
            current = to;
            remaining = 0;
            return;
        }
        remaining = frames > 1e9 ? 1000000000u : static_cast<std::uint32_t>(std::lround(frames));
        step = (to - current) / static_cast<float>(remaining);
    }
    [[nodiscard]] bool moving() const { return remaining != 0; }
    // The value for the next frame.
    float next() {
        if (remaining != 0) {
            current += step;
            if (--remaining == 0) current = target;
        }
        return current;
    }
};

}  // namespace engine::audio::detail
