// The two angle reductions of the player's movement: what goes on the wire lies in [0, 2π), what the
// player's facing holds lies in (−π, π]. The constants are the f32 values the served game uses, so
// both sides agree on the bit pattern of a sent orientation.
#pragma once

#include <cmath>

namespace quarnel_app::player {

inline constexpr float kPi = 3.1415927f;
inline constexpr float kTwoPi = 6.2831855f;

// The angle modulo 2π in [0, 2π). A non-finite angle gives 0: nothing the wire or the facing holds may
// be NaN.
inline float reduce_two_pi(float a) {
    if (!std::isfinite(a)) return 0.0f;
    float r = std::fmod(a, kTwoPi);
    if (r < 0.0f) r += kTwoPi;
    // A tiny negative remainder rounds up to 2π itself, which lies outside the range.
    if (r >= kTwoPi) r = 0.0f;
    return r;
}

// The shortest signed turn from facing f to θ, in (−π, π].
inline float wrapped_turn(float f, float theta) { return kPi - reduce_two_pi(f - theta + kPi); }

// The angle wrapped into (−π, π].
inline float wrap_pi(float a) { return kPi - reduce_two_pi(kPi - a); }

}  // namespace quarnel_app::player
