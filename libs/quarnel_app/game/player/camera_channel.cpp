/*
 * Eases one value to a target: arm turns a request into a curve, keeps a matching curve that is
 * already running, or goes idle at the target, and advance then moves the value along it. Callers
 * can repeat a request each frame, since a match leaves the elapsed time alone. A different
 * request starts a fresh curve from the current value.
 */
#include "quarnel_app/game/player/camera_channel.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quarnel_app::player::camera_channel {

namespace detail {

constexpr float kTiny = 1.1920929e-7f;
constexpr float kSame = 0.001f;
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// The clamp's bounds scale with the time scale; the lower bound is computed in double precision.
float clamped(float duration, float time_scale, const DurationClamp& c) {
    // If the bounds cross, the lower one wins because it is tested first.
    const float lowest = float(double(time_scale) * double(c.min_factor));
    if (lowest > duration) return lowest;
    return std::min(duration, time_scale * c.max_factor);
}

}  // namespace detail

uint8_t SmoothChannel::arm(const EaseRequest& r) {
    using namespace detail;
    if (wraps) {
        // A far-off or non-finite value would keep the loops below turning for ever: bring it near
        // the target in one step first.
        if (!std::isfinite(current)) current = r.target;
        if (std::isfinite(r.target)) {
            if (std::fabs(current - r.target) > 64.0f * kPi)
                current = r.target + std::remainder(current - r.target, kTwoPi);
            while (current - r.target > kPi) current -= kTwoPi;
            while (r.target - current > kPi) current += kTwoPi;
        }
    }
    // Speed is not compared, so a new speed alone does not reshape a running curve.
    if (easing() && std::fabs(to - r.target) < kSame && std::fabs(armed_delay - r.delay) < kSame &&
        std::fabs(armed_time_scale - r.time_scale) < kSame) {
        if (r.clamp) duration = clamped(duration, r.time_scale, *r.clamp);
        return kArmRefreshed;
    }
    if (std::fabs(r.target - current) < kSame) {
        to = r.target;
        state = ChannelState::Idle;
        return kArmSnapped;
    }
    // An angle 1.5 rad away at 3 rad/s with time scale 0.75 takes 1.5 / 3 * 0.75 = 0.375 s.
    float d = std::fabs(r.target - current) / std::max(r.speed, kTiny) * r.time_scale;
    if (r.clamp) d = clamped(d, r.time_scale, *r.clamp);
    duration = d;
    from = current;
    to = r.target;
    state = ChannelState::Easing;
    armed_delay = delay = r.delay;
    armed_time_scale = r.time_scale;
    elapsed = 0;
    return kArmStarted;
}

float SmoothChannel::advance(float dt) {
    using namespace detail;
    if (!easing()) return current;
    elapsed += dt;
    float t = elapsed - delay;
    if (t < 0) return current;
    t /= std::max(duration, kTiny);
    if (t >= 1) {
        current = to;
        state = ChannelState::Idle;
    } else {
        // Slow at both ends: a quarter of the way through the duration, the value has covered
        // about 15% of the distance.
        current = from + (to - from) * (1.0f - std::cos(kPi * t)) / 2.0f;
    }
    return current;
}

}  // namespace quarnel_app::player::camera_channel
