// Frame pacing: the virtual clock advances by whole multiples (one to four) of the steady frame
// interval once recent frame times agree on one, carrying the difference to real time as a small
// debt; real frame jitter would otherwise show as stutter in every animation. For captures the
// clock can instead be pinned to a fixed step after a delay (QUARNEL_FIXED_DT).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/core/time.hpp"

namespace quarnel_world::frame_pace {

inline constexpr std::size_t WINDOW = 20;
inline constexpr double TOLERANCE = 0.15;
inline constexpr double AGREEMENT = 0.6;
inline constexpr double RESET_BOUND = 1.5;
inline constexpr double MAX_INTERVALS = 4;
inline constexpr double DEFAULT_ARM_DELAY_SECS = 40;

struct FramePacer {
    FramePacer();  // reads QUARNEL_NO_FRAME_PACE

    std::vector<double> window;  // seconds, oldest first, at most WINDOW
    std::optional<engine::Duration> elapsed;
    double debt = 0;
    bool disabled = false;

    // One frame of real time g (seconds) in; the paced step (seconds) out.
    double step(double g);
    // Forgets the pacer's own elapsed time and its debt (the window stays).
    void bypass() {
        elapsed.reset();
        debt = 0;
    }
};

struct FixedDt {
    engine::Duration step{};
    engine::Instant arm_at{};
    bool armed = false;
};

// MS[,DELAY]: the step in milliseconds and the delay in seconds (40 without a comma).
struct FixedDtSpec {
    double step_ms = 0;
    double delay_secs = DEFAULT_ARM_DELAY_SECS;
};
std::optional<FixedDtSpec> parse_fixed_dt(std::string_view text);

// The pacing of one frame, after the engine's time update: replaces the virtual clock's step and
// copies it into the frame clock. Bypassed under a manual strategy, while disabled, paused or at
// another relative speed.
void pace(const engine::TimeUpdateStrategy& strategy, FramePacer& pacer, const engine::RealTime& real,
          engine::VirtualTime& virt, engine::FrameTime& frame);

// Before the time update: pins the strategy to the fixed step once `now` reaches the arming time.
// Returns whether it armed in this call.
bool arm(FixedDt& fixed, engine::Instant now, engine::TimeUpdateStrategy& strategy);

void plugin(engine::App& app);

}  // namespace quarnel_world::frame_pace
