// The 32-bit xorshift generator (shifts 13 left, 17 right, 5 left) that the world's effects draw
// their randomness from, and its conversion to a uniform value in [0, 1).
#pragma once

#include <cstdint>

namespace quarnel_world::rng {

// One step of the state in place; the new state.
constexpr uint32_t xorshift(uint32_t& x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// One step, as (state >> 8) x 2^-24.
inline float unit(uint32_t& x) { return float(xorshift(x) >> 8) * (1.0f / 16777216.0f); }

}  // namespace quarnel_world::rng
