// The engine's clocks, advanced once per frame by the time-update step:
//   RealTime     wall-clock frame times, whatever happens to the game;
//   VirtualTime  game time: it can be paused, run at a relative speed, and never advances by more
//                than its maximum delta in one frame (a debugger stop or a hitch is not a leap);
//   FrameTime    the default clock, a copy of the virtual clock that most systems read.
// TimeUpdateStrategy decides where each frame's real instant comes from: the system clock, an
// instant set by hand, or a fixed duration per frame (captures and tests).
//
// Times are kept as nanosecond durations; the *_secs accessors convert.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace engine {

using SteadyClock = std::chrono::steady_clock;
using Instant = SteadyClock::time_point;
using Duration = std::chrono::nanoseconds;

inline constexpr Duration DEFAULT_MAX_DELTA = std::chrono::milliseconds(250);
inline constexpr Duration DEFAULT_WRAP_PERIOD = std::chrono::seconds(3600);

// Seconds as a duration (negative and non-finite values give zero; huge values saturate).
[[nodiscard]] Duration duration_from_secs(double secs) noexcept;

// What every clock has: this frame's step, the time since start, and the time since start wrapped
// by the wrap period (for shaders and other consumers of 32-bit floats that lose precision).
class TimeData {
public:
    [[nodiscard]] Duration delta() const noexcept { return delta_; }
    [[nodiscard]] float delta_secs() const noexcept { return static_cast<float>(delta_secs_f64()); }
    [[nodiscard]] double delta_secs_f64() const noexcept { return secs(delta_); }

    [[nodiscard]] Duration elapsed() const noexcept { return elapsed_; }
    [[nodiscard]] float elapsed_secs() const noexcept { return static_cast<float>(elapsed_secs_f64()); }
    [[nodiscard]] double elapsed_secs_f64() const noexcept { return secs(elapsed_); }

    [[nodiscard]] Duration elapsed_wrapped() const noexcept { return elapsed_wrapped_; }
    [[nodiscard]] float elapsed_secs_wrapped() const noexcept {
        return static_cast<float>(elapsed_secs_wrapped_f64());
    }
    [[nodiscard]] double elapsed_secs_wrapped_f64() const noexcept { return secs(elapsed_wrapped_); }

    [[nodiscard]] Duration wrap_period() const noexcept { return wrap_period_; }
    // A period of zero or less is refused (false) and the old one kept.
    bool set_wrap_period(Duration period) noexcept;

    // Steps the clock: delta becomes `delta`, elapsed grows by it (negative steps count as zero).
    void advance_by(Duration delta) noexcept;
    // Moves the clock to `elapsed`; the delta is the distance from the old elapsed time. An
    // instant before the current one is refused (false) and nothing changes.
    bool advance_to(Duration elapsed) noexcept;
    // Replaces this frame's step: delta and elapsed are written as given (the frame pacer
    // rewrites the virtual clock this way; elapsed may then lie below last frame's value plus
    // the engine's own step, but never below zero).
    void advance_to(Duration elapsed, Duration delta) noexcept;

    bool operator==(const TimeData&) const = default;

protected:
    static double secs(Duration d) noexcept { return std::chrono::duration<double>(d).count(); }

private:
    void rewrap() noexcept;

    Duration delta_{};
    Duration elapsed_{};
    Duration wrap_period_ = DEFAULT_WRAP_PERIOD;
    Duration elapsed_wrapped_{};
};

class RealTime : public TimeData {
public:
    explicit RealTime(Instant startup = SteadyClock::now()) noexcept : startup_(startup) {}

    [[nodiscard]] Instant startup() const noexcept { return startup_; }
    [[nodiscard]] std::optional<Instant> first_update() const noexcept { return first_update_; }
    [[nodiscard]] std::optional<Instant> last_update() const noexcept { return last_update_; }

    // The first update only records the instant (delta zero); later ones step by the time since
    // the previous update. An instant earlier than the previous one steps by zero.
    void update(Instant now) noexcept;
    // Updates with the instant `step` after the previous update (after start-up for the first).
    void update_with_duration(Duration step) noexcept;

private:
    Instant startup_;
    std::optional<Instant> first_update_;
    std::optional<Instant> last_update_;
};

class VirtualTime : public TimeData {
public:
    [[nodiscard]] Duration max_delta() const noexcept { return max_delta_; }
    // Zero or less is refused (false).
    bool set_max_delta(Duration max) noexcept;

    [[nodiscard]] double relative_speed() const noexcept { return relative_speed_; }
    // Negative and non-finite speeds are refused (false); zero stops the clock without pausing it.
    bool set_relative_speed(double speed) noexcept;
    // The speed the last advance used: 0 while paused, else the relative speed.
    [[nodiscard]] double effective_speed() const noexcept { return effective_speed_; }

    [[nodiscard]] bool is_paused() const noexcept { return paused_; }
    // Whether the last advance happened while paused.
    [[nodiscard]] bool was_paused() const noexcept { return was_paused_; }
    void pause() noexcept { paused_ = true; }
    void unpause() noexcept { paused_ = false; }

    // One frame: the real step is clamped to the maximum delta, then scaled by the effective speed.
    void advance_with_raw_delta(Duration raw) noexcept;

private:
    Duration max_delta_ = DEFAULT_MAX_DELTA;
    double relative_speed_ = 1.0;
    double effective_speed_ = 1.0;
    bool paused_ = false;
    bool was_paused_ = false;
};

// The default clock: after each time update it equals the virtual clock.
class FrameTime : public TimeData {
public:
    void follow(const TimeData& source) noexcept { static_cast<TimeData&>(*this) = source; }
};

struct TimeUpdateStrategy {
    enum class Kind { Automatic, ManualInstant, ManualDuration };
    Kind kind = Kind::Automatic;
    Instant instant{};    // ManualInstant: the instant of every update
    Duration duration{};  // ManualDuration: the real step of every update

    static TimeUpdateStrategy automatic() noexcept { return {}; }
    static TimeUpdateStrategy manual_instant(Instant at) noexcept { return {Kind::ManualInstant, at, {}}; }
    static TimeUpdateStrategy manual_duration(Duration step) noexcept {
        return {Kind::ManualDuration, {}, step};
    }
    [[nodiscard]] bool manual() const noexcept { return kind != Kind::Automatic; }
    bool operator==(const TimeUpdateStrategy&) const = default;
};

// The time-update step of one frame: the real clock from the strategy (`now` is the system
// instant, used by the automatic strategy), the virtual clock from the real step, and the frame
// clock copied from the virtual one.
void update_time(const TimeUpdateStrategy& strategy, RealTime& real, VirtualTime& virt, FrameTime& frame,
                 Instant now) noexcept;

}  // namespace engine
