/*
 * Drives the clocks with hand-made instants and durations, so no result depends on how fast the
 * machine runs. The real, virtual and plain clocks are first stepped alone; later tests pass all
 * three through update_time, where the real step feeds the virtual clock and the frame clock
 * copies the outcome. Durations are compared exactly, in whole nanoseconds, while values read as
 * float seconds get a tolerance.
 */
#include "engine/core/time.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using engine::Duration;
using engine::FrameTime;
using engine::Instant;
using engine::RealTime;
using engine::TimeUpdateStrategy;
using engine::VirtualTime;

// Lies well away from the clock's epoch, so a result measured from the epoch instead of from the
// given start would stand out.
const Instant T0 = Instant{} + 1000s;

TEST(RealTime, FirstUpdateRecordsThenStepsByTheGap) {
    RealTime real(T0);
    real.update(T0 + 5ms);
    EXPECT_EQ(real.delta(), 0ns);
    EXPECT_EQ(real.first_update(), T0 + 5ms);
    real.update(T0 + 21ms);
    EXPECT_EQ(real.delta(), 16ms);
    EXPECT_EQ(real.elapsed(), 16ms);
    real.update(T0 + 10ms);  // an instant from the past steps by nothing
    EXPECT_EQ(real.delta(), 0ns);
    EXPECT_EQ(real.elapsed(), 16ms);
    EXPECT_EQ(real.last_update(), T0 + 21ms);
    // Measured from the kept mark at 21 ms: 31 - 21 = 10. Had the past instant moved the mark back
    // to 10 ms, this step would be 21 ms and part of the time would count twice.
    real.update(T0 + 31ms);
    EXPECT_EQ(real.delta(), 10ms);
}

TEST(VirtualTime, PauseSpeedAndMaxDelta) {
    struct Case {
        const char* name;
        bool paused;
        double speed;
        Duration max_delta;
        Duration raw;
        Duration expect;
    };
    // In "clamp before scaling" the order matters: 1 s is cut to 250 ms and then doubled to 500
    // ms, whereas scaling first would end at 250 ms.
    const Case cases[] = {
        {"plain", false, 1.0, 250ms, 16ms, 16ms},
        {"clamped to the max delta", false, 1.0, 250ms, 2s, 250ms},
        {"custom max delta", false, 1.0, 50ms, 80ms, 50ms},
        {"double speed", false, 2.0, 250ms, 16ms, 32ms},
        {"half speed", false, 0.5, 250ms, 16ms, 8ms},
        {"clamp before scaling", false, 2.0, 250ms, 1s, 500ms},
        {"speed zero", false, 0.0, 250ms, 16ms, 0ms},
        {"paused", true, 1.0, 250ms, 16ms, 0ms},
        {"paused at double speed", true, 2.0, 250ms, 16ms, 0ms},
    };
    for (const auto& c : cases) {
        VirtualTime v;
        ASSERT_TRUE(v.set_relative_speed(c.speed));
        ASSERT_TRUE(v.set_max_delta(c.max_delta));
        if (c.paused) v.pause();
        // An earlier step of a different size shows that each advance replaces the delta: the
        // plain case must report 16 ms, not 10 + 16.
        v.advance_with_raw_delta(10ms);
        v.advance_with_raw_delta(c.raw);
        EXPECT_EQ(v.delta(), c.expect) << c.name;
        // Pausing shows up as an effective speed of 0 even where the relative speed is set to 2.0.
        EXPECT_EQ(v.effective_speed(), c.paused ? 0.0 : c.speed) << c.name;
        EXPECT_EQ(v.was_paused(), c.paused) << c.name;
    }
}

TEST(VirtualTime, PauseStopsElapsedAndUnpauseResumes) {
    VirtualTime v;
    v.advance_with_raw_delta(16ms);
    v.pause();
    EXPECT_TRUE(v.is_paused());
    v.advance_with_raw_delta(16ms);
    v.advance_with_raw_delta(16ms);
    EXPECT_EQ(v.elapsed(), 16ms);
    // Time that passed while paused is dropped, not saved up: the next advance takes elapsed from
    // 16 ms to 32 ms, not to 64 ms.
    v.unpause();
    v.advance_with_raw_delta(16ms);
    EXPECT_EQ(v.elapsed(), 32ms);
    // Describes the latest advance, so it turns false only once a step has been taken after
    // unpause().
    EXPECT_FALSE(v.was_paused());
}

TEST(VirtualTime, RefusesInvalidSettings) {
    VirtualTime v;
    EXPECT_FALSE(v.set_relative_speed(-1.0));
    EXPECT_FALSE(v.set_relative_speed(std::nan("")));
    EXPECT_FALSE(v.set_relative_speed(INFINITY));
    // A refused setting must leave the earlier value alone, here the default, and the same holds
    // for the two limits below.
    EXPECT_EQ(v.relative_speed(), 1.0);
    EXPECT_FALSE(v.set_max_delta(0ns));
    EXPECT_EQ(v.max_delta(), 250ms);
    EXPECT_FALSE(v.set_wrap_period(0ns));
    EXPECT_EQ(v.wrap_period(), 3600s);
}

TEST(TimeData, WrapsElapsedAndRewritesTheStep) {
    FrameTime t;
    ASSERT_TRUE(t.set_wrap_period(10s));
    t.advance_by(7s);
    t.advance_by(5s);
    EXPECT_EQ(t.elapsed(), 12s);
    // The wrapped value is the remainder of the total, 12 s % 10 s = 2 s.
    EXPECT_EQ(t.elapsed_wrapped(), 2s);
    EXPECT_FLOAT_EQ(t.elapsed_secs_wrapped(), 2.0f);
    EXPECT_FALSE(t.advance_to(Duration(11s)));  // backwards
    EXPECT_TRUE(t.advance_to(Duration(15s)));
    // The refused move left elapsed at 12 s, so the distance to 15 s is 3 s.
    EXPECT_EQ(t.delta(), 3s);
    // Unlike the one-argument form, this overload accepts a move backwards, and the delta is taken
    // as given, not worked out from 15 s to 14 s.
    t.advance_to(Duration(14s), Duration(17ms));  // the pacer's rewrite
    EXPECT_EQ(t.elapsed(), 14s);
    EXPECT_EQ(t.delta(), 17ms);
    EXPECT_EQ(t.elapsed_wrapped(), 4s);
}

TEST(UpdateTime, ManualDurationAdvancesEveryClockByTheFixedStep) {
    RealTime real(T0);
    VirtualTime virt;
    FrameTime frame;
    const auto strategy = TimeUpdateStrategy::manual_duration(20ms);
    for (int i = 0; i < 4; ++i) engine::update_time(strategy, real, virt, frame, T0 + 999s);
    // The first update only starts the real clock; each later one steps 20 ms, whatever `now` says.
    EXPECT_EQ(real.elapsed(), 60ms);
    // The first update records T0 + 20 ms without counting it as elapsed, and three more reach T0
    // + 80 ms. The last instant therefore runs one step ahead of the elapsed time.
    EXPECT_EQ(real.last_update(), T0 + 80ms);
    EXPECT_EQ(virt.delta(), 20ms);
    EXPECT_EQ(virt.elapsed(), 60ms);
    // The casts pick the base class comparison, which covers the step, the elapsed time, the wrap
    // period and the wrapped time.
    EXPECT_EQ(static_cast<const engine::TimeData&>(frame), static_cast<const engine::TimeData&>(virt));
    EXPECT_FLOAT_EQ(frame.delta_secs(), 0.02f);
    EXPECT_TRUE(strategy.manual());
}

TEST(UpdateTime, AutomaticAndManualInstant) {
    RealTime real(T0);
    VirtualTime virt;
    FrameTime frame;
    engine::update_time(TimeUpdateStrategy::automatic(), real, virt, frame, T0);
    engine::update_time(TimeUpdateStrategy::automatic(), real, virt, frame, T0 + 1s);  // a hitch
    EXPECT_EQ(real.delta(), 1s);
    EXPECT_EQ(virt.delta(), 250ms);  // the virtual clock never leaps
    EXPECT_EQ(frame.elapsed(), 250ms);
    // The real clock stands at T0 + 1 s, so this instant yields one step of 16 ms, and `now` plays
    // no part.
    const auto pinned = TimeUpdateStrategy::manual_instant(T0 + 1s + 16ms);
    engine::update_time(pinned, real, virt, frame, T0 + 5s);
    EXPECT_EQ(real.delta(), 16ms);
    engine::update_time(pinned, real, virt, frame, T0 + 6s);  // the same instant again: no step
    EXPECT_EQ(real.delta(), 0ns);
    EXPECT_EQ(frame.delta(), 0ns);
    EXPECT_FALSE(TimeUpdateStrategy::automatic().manual());
}

TEST(Duration, FromSeconds) {
    EXPECT_EQ(engine::duration_from_secs(0.0166667), Duration(16666700));
    EXPECT_EQ(engine::duration_from_secs(-3), 0ns);
    EXPECT_EQ(engine::duration_from_secs(std::nan("")), 0ns);
    // Too many nanoseconds for the integer type, so the result saturates at the maximum.
    EXPECT_EQ(engine::duration_from_secs(1e300), Duration::max());
}

}  // namespace
