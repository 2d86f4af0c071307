/*
 * Checks how raw frame times become animation steps, first on the bare pacer, then on the
 * fixed-step override, and last through the engine's clocks. A pacer passes real deltas through
 * until its window of 20 frames is full, then steps by whole multiples of the median and keeps the
 * difference as debt. The clock tests run the engine's time update first and let pacing rewrite
 * the virtual step after it. A fixed step pins the update strategy instead, and the pacer then
 * stands aside.
 */
#include "quarnel_world/frame_pace.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/env.hpp"

namespace {

namespace fp = quarnel_world::frame_pace;
using namespace std::chrono_literals;

// Feeds frame times (ms) and returns the paced steps (ms) of the frames after the warm-up.
std::vector<double> paced(fp::FramePacer& p, const std::vector<double>& frames_ms) {
    // One step comes out for each frame fed in. The pacer keeps its window and debt between calls,
    // so a warm-up is a first call whose result is dropped.
    std::vector<double> out;
    for (double f : frames_ms) out.push_back(p.step(f / 1000.0) * 1000.0);
    return out;
}

std::vector<double> repeat(double ms, size_t n) { return std::vector<double>(n, ms); }

TEST(FramePacer, TableOfFrameTimesToSteps) {
    // The pacer reads its environment switch on construction, so this scope has to exist before
    // the first pacer is built.
    engine::env::ScopedEnv env({});
    struct Case {
        const char* what;
        std::vector<double> warmup;  // fills the window
        std::vector<double> frames;  // then these
        std::vector<double> steps;
        double debt_ms;
    };
    std::vector<double> alternating;
    for (int i = 0; i < 20; ++i) alternating.push_back(i % 2 ? 17 : 16);
    std::vector<double> scattered;
    // Runs from 10 to 67 ms in steps of 3, too wide a spread around the median for pacing to trust
    // it.
    for (int i = 0; i < 20; ++i) scattered.push_back(10 + 3 * i);
    // With a 16 ms median, 48 ms is exactly three intervals and leaves no debt. Four intervals
    // cover 64 of the 100 ms and leave 36, so that frame keeps its real length.
    const Case cases[] = {
        {"steady", repeat(16.6667, 20), {16.6667, 16.6667}, {16.6667, 16.6667}, 0},
        {"48 ms hitch: three intervals", repeat(16, 20), {48}, {48}, 0},
        {"100 ms hitch: four intervals leave too much, real delta", repeat(16, 20), {100}, {100}, 0},
        {"scattered: real deltas", scattered, {40}, {40}, 0},
    };
    // A fresh pacer for each row keeps one row's window and debt out of the next.
    for (const auto& c : cases) {
        fp::FramePacer p;
        paced(p, c.warmup);
        auto got = paced(p, c.frames);
        ASSERT_EQ(got.size(), c.steps.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.steps[i], 1e-6) << c.what << " frame " << i;
        EXPECT_NEAR(p.debt * 1000.0, c.debt_ms, 1e-6) << c.what;
    }
}

TEST(FramePacer, WarmUpUsesRealDeltasAndAlternatingFramesPayDebtUntilItGoesNegative) {
    fp::FramePacer p;
    // Nineteen frames are one short of a full window, so even these slowly growing times come back
    // unchanged.
    for (int i = 0; i < 19; ++i) EXPECT_DOUBLE_EQ(p.step(0.016 + i * 0.0001), 0.016 + i * 0.0001);
    fp::FramePacer q;
    // The 20th frame fills the window and is itself 17 ms long, equal to the median, so the debt
    // is still zero when the loop below starts counting.
    for (int i = 0; i < 20; ++i) q.step(i % 2 ? 0.017 : 0.016);
    // Median 17 ms, all within 2.55 ms: every step is 17 ms and each 16 ms frame adds 1 ms of debt,
    // until debt + frame time would fall below zero; that frame goes back to the real delta.
    int sixteen_frames = 0;
    for (int i = 0;; ++i) {
        const double g = i % 2 ? 0.017 : 0.016;
        const double step = q.step(g);
        if (g == 0.016) ++sixteen_frames;
        // An exact comparison works here: a paced step is the 17 ms median itself, so a different
        // value means the pacer fell back to the real delta.
        if (step != 0.017) {
            EXPECT_DOUBLE_EQ(step, 0.016);
            EXPECT_EQ(q.debt, 0);
            break;
        }
        // Only the 16 ms frames move the debt; a 17 ms frame matches its step. After three of the
        // short ones it stands at -3 ms.
        EXPECT_NEAR(q.debt, -0.001 * sixteen_frames, 1e-12);
        // The loop has no end condition of its own, so this bound stops it if the reset does not
        // come. The 18th short frame is at i = 34, well inside it.
        ASSERT_LT(i, 100);
    }
    // Sixteen frames bring the debt to -16 ms; the next 16 ms frame lands on zero give or take
    // rounding, so the reset comes with the 17th or the 18th.
    EXPECT_GE(sixteen_frames, 17);
    EXPECT_LE(sixteen_frames, 18);
}

TEST(FramePacer, QuarnelNoFramePaceOnlyForExactlyOne) {
    struct Case {
        const char* value;
        bool disabled;
    };
    for (auto c : {Case{"1", true}, Case{"true", false}, Case{"01", false}}) {
        engine::env::ScopedEnv env({{"QUARNEL_NO_FRAME_PACE", c.value}});
        // Constructed inside the scope, since the switch is read at that moment. The text is
        // compared as it stands, so "01" does not count as 1.
        EXPECT_EQ(fp::FramePacer{}.disabled, c.disabled) << c.value;
    }
}

TEST(FixedDt, GrammarOfStepAndDelay) {
    struct Case {
        const char* text;
        bool valid;
        double step_ms, delay;
    };
    // A missing delay means 40 seconds, and a negative or NaN delay becomes 0. An infinite delay
    // or one that is not a number rejects the whole text, as does a step that is zero, negative or
    // infinite.
    const Case cases[] = {
        {"16.6667", true, 16.6667, 40},  {"16.6667,0", true, 16.6667, 0}, {" 16.6667 , 5 ", true, 16.6667, 5},
        {"16.6667,-3", true, 16.6667, 0}, {"16.6667,abc", false, 0, 0},   {"0", false, 0, 0},
        {"-4", false, 0, 0},              {"inf", false, 0, 0},           {"16,inf", false, 0, 0},
        {"16,nan", true, 16, 0},          {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        auto got = fp::parse_fixed_dt(c.text);
        ASSERT_EQ(got.has_value(), c.valid) << c.text;
        // A rejected text has no value to compare, so the loop moves on.
        if (!got) continue;
        EXPECT_DOUBLE_EQ(got->step_ms, c.step_ms) << c.text;
        EXPECT_DOUBLE_EQ(got->delay_secs, c.delay) << c.text;
    }
}

TEST(FixedDt, ArmsOnceAtItsTimeAndPinsTheStrategy) {
    const auto t0 = engine::SteadyClock::now();
    // Instants are passed in, so the 40 second delay is tested without waiting.
    fp::FixedDt fixed{std::chrono::nanoseconds(16'666'700), t0 + 40s, false};
    auto strategy = engine::TimeUpdateStrategy::automatic();
    EXPECT_FALSE(fp::arm(fixed, t0 + 39s, strategy));
    EXPECT_FALSE(strategy.manual());
    // The due time itself counts as reached. The later call returns false because arming happens
    // once.
    EXPECT_TRUE(fp::arm(fixed, t0 + 40s, strategy));
    EXPECT_EQ(strategy, engine::TimeUpdateStrategy::manual_duration(std::chrono::nanoseconds(16'666'700)));
    EXPECT_FALSE(fp::arm(fixed, t0 + 41s, strategy));
}

// The shell over the engine's clocks, driven with injected instants.
struct Clocks {
    // Declared before the real clock, which is initialised from it; members are built in
    // declaration order.
    engine::Instant now = engine::SteadyClock::now();
    engine::RealTime real{now};
    engine::VirtualTime virt;
    engine::FrameTime frame;
    engine::TimeUpdateStrategy strategy;
    fp::FramePacer pacer;

    void frame_of(std::chrono::nanoseconds dt) {
        now += dt;
        // The engine's update must come first: pacing replaces the virtual step that this call has
        // just written.
        engine::update_time(strategy, real, virt, frame, now);
        fp::pace(strategy, pacer, real, virt, frame);
    }
};

TEST(PaceVirtualTime, ReplacesTheVirtualStepAndIsBypassedWhilePausedOrScaled) {
    Clocks c;
    c.frame_of(0ns);
    // More than the 20 frames the window needs, so the 48 ms hitch that follows is paced as three
    // intervals.
    for (int i = 0; i < 25; ++i) c.frame_of(16ms);
    const auto before = c.virt.elapsed();
    c.frame_of(48ms);
    EXPECT_EQ(c.virt.delta(), 48ms);
    EXPECT_EQ(c.virt.elapsed(), before + 48ms);
    EXPECT_EQ(c.frame.elapsed(), c.virt.elapsed());

    c.virt.set_relative_speed(2.0);
    c.frame_of(16ms);
    EXPECT_EQ(c.virt.delta(), 32ms);  // the engine's own step stands
    // Dropping the stored time makes the pacer pick up the virtual clock afresh once the speed is
    // back to 1.
    EXPECT_FALSE(c.pacer.elapsed.has_value());
    c.virt.set_relative_speed(1.0);
    const auto resumed = c.virt.elapsed();
    c.frame_of(16ms);
    // Starts again from the virtual clock's elapsed time as the engine left it this frame.
    EXPECT_EQ(c.virt.elapsed(), resumed + 16ms + 16ms);
    EXPECT_EQ(c.virt.delta(), 16ms);
}

}  // namespace

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/core/log.hpp"

namespace {

TEST(FixedDt, PinsTheClockInTheFirstFrameWithAZeroDelayAndBypassesThePacer) {
    engine::env::ScopedEnv env({{"QUARNEL_FIXED_DT", "16.6667,0"}});
    // Empties the log first, so the count below covers only lines from this test.
    engine::log::clear_recent();
    engine::App app;
    app.add_plugins(engine::default_plugins());
    app.add_plugin("quarnel_world::frame_pace::plugin", &fp::plugin);
    ASSERT_NE(app.world().res<fp::FixedDt>(), nullptr);
    app.update();
    app.update();
    // The extra frames show that arming is not repeated and that the pinned step is the one the
    // virtual clock reports.
    app.update();
    EXPECT_TRUE(app.world().res<fp::FixedDt>()->armed);
    EXPECT_EQ(*app.world().res<engine::TimeUpdateStrategy>(),
              engine::TimeUpdateStrategy::manual_duration(std::chrono::nanoseconds(16'666'700)));
    EXPECT_EQ(app.world().res<engine::VirtualTime>()->delta(), std::chrono::nanoseconds(16'666'700));
    EXPECT_FALSE(app.world().res<fp::FramePacer>()->elapsed.has_value());
    size_t armed_lines = 0;
    for (const auto& l : engine::log::recent())
        if (l.ends_with("frame_pace: QUARNEL_FIXED_DT armed \u2014 animation clock pinned to 16.6667 ms/frame")) ++armed_lines;
    EXPECT_EQ(armed_lines, 1u);

    engine::env::ScopedEnv ignored({{"QUARNEL_FIXED_DT", "0"}});
    engine::App plain;
    plain.add_plugins(engine::default_plugins());
    plain.add_plugin("quarnel_world::frame_pace::plugin", &fp::plugin);
    // A zero step does not parse, so the plug-in leaves the resource out altogether.
    EXPECT_EQ(plain.world().res<fp::FixedDt>(), nullptr);
}

}  // namespace
