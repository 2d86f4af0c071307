/*
 * Turns each frame's instant or fixed duration into steps for the three clocks. The real clock
 * measures the step, the virtual clock clamps and scales it, and the frame clock copies the
 * virtual one. Functions here that change the elapsed time or the wrap period finish with
 * rewrap(), which keeps the wrapped time in line with both.
 */
#include "engine/core/time.hpp"

#include <cmath>
#include <limits>

namespace engine {

Duration duration_from_secs(double secs) noexcept {
    if (!(secs > 0)) return Duration::zero();  // also NaN
    const double ns = secs * 1e9;
    constexpr auto max = std::numeric_limits<Duration::rep>::max();
    // As a double the maximum rounds up to 2^63, so whatever passes this test fits the integer
    // type. Positive infinity fails it and saturates too.
    if (!(ns < static_cast<double>(max))) return Duration(max);
    return Duration(static_cast<Duration::rep>(ns));
}

bool TimeData::set_wrap_period(Duration period) noexcept {
    if (period <= Duration::zero()) return false;
    wrap_period_ = period;
    rewrap();
    return true;
}

// The period is never zero, since it starts positive and set_wrap_period refuses anything else, so
// the remainder is defined.
void TimeData::rewrap() noexcept { elapsed_wrapped_ = elapsed_ % wrap_period_; }

void TimeData::advance_by(Duration delta) noexcept {
    if (delta < Duration::zero()) delta = Duration::zero();
    constexpr auto max = Duration::max();
    delta_ = delta;
    // Compares against max - delta because forming the sum first could overflow. That subtraction
    // relies on delta having been raised to zero or more above.
    elapsed_ = elapsed_ > max - delta ? max : elapsed_ + delta;
    rewrap();
}

bool TimeData::advance_to(Duration elapsed) noexcept {
    // An equal time is accepted and gives a delta of zero.
    if (elapsed < elapsed_) return false;
    delta_ = elapsed - elapsed_;
    elapsed_ = elapsed;
    rewrap();
    return true;
}

void TimeData::advance_to(Duration elapsed, Duration delta) noexcept {
    delta_ = delta < Duration::zero() ? Duration::zero() : delta;
    elapsed_ = elapsed < Duration::zero() ? Duration::zero() : elapsed;
    rewrap();
}

void RealTime::update(Instant now) noexcept {
    if (!last_update_) {
        first_update_ = now;
        last_update_ = now;
        return;
    }
    const Duration step = now > *last_update_ ? Duration(now - *last_update_) : Duration::zero();
    advance_by(step);
    // The mark only moves forward, so after an instant from the past the next step still counts
    // from the latest one seen.
    if (now > *last_update_) last_update_ = now;
}

void RealTime::update_with_duration(Duration step) noexcept {
    if (step < Duration::zero()) step = Duration::zero();
    update(last_update_.value_or(startup_) + step);
}

bool VirtualTime::set_max_delta(Duration max) noexcept {
    if (max <= Duration::zero()) return false;
    max_delta_ = max;
    return true;
}

bool VirtualTime::set_relative_speed(double speed) noexcept {
    if (!std::isfinite(speed) || speed < 0) return false;
    relative_speed_ = speed;
    return true;
}

void VirtualTime::advance_with_raw_delta(Duration raw) noexcept {
    const Duration clamped = raw > max_delta_ ? max_delta_ : raw;
    effective_speed_ = paused_ ? 0.0 : relative_speed_;
    was_paused_ = paused_;
    Duration step = clamped;
    // At normal speed the integer step goes through untouched, avoiding a trip through double that
    // could lose nanoseconds.
    if (effective_speed_ != 1.0)
        step = duration_from_secs(std::chrono::duration<double>(clamped).count() * effective_speed_);
    advance_by(step);
}

void update_time(const TimeUpdateStrategy& strategy, RealTime& real, VirtualTime& virt, FrameTime& frame,
                 Instant now) noexcept {
    switch (strategy.kind) {
        case TimeUpdateStrategy::Kind::Automatic: real.update(now); break;
        case TimeUpdateStrategy::Kind::ManualInstant: real.update(strategy.instant); break;
        case TimeUpdateStrategy::Kind::ManualDuration: real.update_with_duration(strategy.duration); break;
    }
    // Has to follow the real update, whose delta it reads, and precede the copy: a 1 s hitch
    // becomes 250 ms here under the default limit, and the frame clock then shows the same.
    virt.advance_with_raw_delta(real.delta());
    frame.follow(virt);
}

}  // namespace engine
