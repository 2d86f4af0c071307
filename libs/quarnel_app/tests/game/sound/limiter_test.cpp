// The look-ahead limiter rendered offline: its delay, ceiling, release, switch, non-finite input
// and independence from how the stream is cut into blocks.
#include "quarnel_app/game/sound/limiter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace quarnel_app::sound::limiter {
namespace {

using engine::audio::Frame;

// Shares the statistics and the switch with the limiter, so a test can read and flip them between
// runs. Members are initialised in the order of declaration: the two shared pointers must stay
// ahead of the references and the limiter that are made from them.
struct Rig {
    std::shared_ptr<meter::MixStats> shared_stats = std::make_shared<meter::MixStats>();
    std::shared_ptr<std::atomic<bool>> shared_switch = std::make_shared<std::atomic<bool>>(true);
    meter::MixStats& stats = *shared_stats;
    std::atomic<bool>& enabled = *shared_switch;
    Limiter limiter{shared_stats, shared_switch};
    explicit Rig(uint32_t rate) { limiter.init(rate); }
    // Works in place on its own copy of the input and returns that copy. The delay line and the
    // gain survive between calls, so consecutive runs form one stream. The last block is cut short
    // when the length is no multiple of the block size.
    std::vector<Frame> run(std::vector<Frame> frames, size_t block = 256) {
        for (size_t at = 0; at < frames.size(); at += block) {
            limiter.process(std::span(frames).subspan(at, std::min(block, frames.size() - at)), 0.0);
        }
        return frames;
    }
};

// Flips its sign at each frame, with the channels opposed, so the magnitude is the level in every
// frame and a limiter can settle on one constant gain.
std::vector<Frame> tone(float level, size_t frames) {
    std::vector<Frame> out(frames);
    for (size_t i = 0; i < frames; ++i) out[i] = i % 2 == 0 ? Frame{level, -level} : Frame{-level, level};
    return out;
}

// Two milliseconds are 96 frames at 48000 and 88.2, cut to 88, at 44100. At 100 the result would
// be 0.2 and at 0 nothing, so a minimum of one frame holds.
TEST(SoundLimiter, LookAheadIsTwoMillisecondsAndFollowsTheRate) {
    struct Case {
        uint32_t rate, look_ahead;
    };
    for (const Case c : {Case{48000, 96}, Case{44100, 88}, Case{0, 1}, Case{100, 1}}) {
        Rig rig(c.rate);
        EXPECT_EQ(rig.limiter.look_ahead(), c.look_ahead) << c.rate;
    }
    Rig rig(48000);
    // Loud enough to leave both a filled delay line and a reduced gain behind, so that the rate
    // change has something to clear.
    rig.run(tone(2.0f, 500));
    rig.limiter.on_change_sample_rate(44100);
    EXPECT_EQ(rig.limiter.look_ahead(), 88u);
    EXPECT_EQ(rig.limiter.gain(), 1.0f);
    const std::vector<Frame> out = rig.run(tone(0.5f, 200));
    for (size_t i = 0; i < 88; ++i) ASSERT_EQ(out[i], Frame{}) << i;  // the old delay line is gone
    EXPECT_EQ(out[88].left, 0.5f);
}

// The very first frame out of the delay line must already be at the ceiling, so the gain has to be
// down before the tone arrives there. For level 2 the gain is 0.99 / 2 = 0.495.
TEST(SoundLimiter, SteadyTonesComeOutAtTheCeilingOneLookAheadLate) {
    for (const float level : {1.0f, 2.0f, 10.0f}) {
        SCOPED_TRACE(level);
        Rig rig(48000);
        const std::vector<Frame> out = rig.run(tone(level, 2000));
        for (size_t i = 0; i < 96; ++i) ASSERT_EQ(out[i], Frame{}) << i;
        for (size_t i = 96; i < out.size(); ++i) {
            ASSERT_NEAR(std::fabs(out[i].left), 0.99f, 1e-6) << i;
            ASSERT_NEAR(std::fabs(out[i].right), 0.99f, 1e-6) << i;
        }
        EXPECT_NEAR(rig.stats.drain().min_gain, 0.99f / level, 1e-6);
    }
}

// The spike enters at frame 500 and leaves 96 frames later, at 596. Its louder channel sets one
// gain for both: 0.99 / 2 = 0.495, so the right channel comes out as 0.5 × 0.495 = 0.2475.
TEST(SoundLimiter, SpikeIsCaughtAtTheCeilingThenReleasesOver120Ms) {
    Rig rig(48000);
    std::vector<Frame> in(1000);
    in[500] = Frame{2.0f, 0.5f};
    // Run frame by frame so the gain can be read as the spike leaves the delay line.
    std::vector<Frame> out;
    for (const Frame f : in) out.push_back(rig.run({f}, 1)[0]);
    EXPECT_FLOAT_EQ(out[596].left, 0.99f);
    EXPECT_FLOAT_EQ(out[596].right, 0.2475f);
    EXPECT_NEAR(rig.stats.drain().min_gain, 0.495f, 1e-6);
    // 120 ms after the spike left the line the gain has come back by 1 − 1/e of its reduction.
    rig.run(std::vector<Frame>(596 + 5760 - 1000 + 1));
    // 120 ms are 5760 frames, and 1000 frames had been run before the silence, hence the length
    // above. The reduction was 1 − 0.495 = 0.505; 1/e of it is left, which puts the gain near
    // 0.814.
    EXPECT_NEAR(rig.limiter.gain(), 1.0f - 0.505f * std::exp(-1.0f), 1e-4);
    rig.run(std::vector<Frame>(48000 * 2));
    EXPECT_NEAR(rig.limiter.gain(), 1.0f, 1e-6);
}

// The quiet stretches peak at 0.4, below the ceiling, so the gain releases there and must come
// down again at the next loud stretch. The fixed seed makes the input repeatable.
TEST(SoundLimiter, NeverExceedsTheCeilingWhateverTheBlocks) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> level(-4.0f, 4.0f);
    std::vector<Frame> in(20000);
    for (size_t i = 0; i < in.size(); ++i) {
        const float scale = (i / 3000) % 2 == 0 ? 1.0f : 0.1f;  // loud and quiet stretches
        in[i] = Frame{level(rng) * scale, level(rng) * scale};
    }
    Rig whole(44100);
    const std::vector<Frame> reference = whole.run(in, in.size());
    for (const Frame& f : reference) {
        ASSERT_LE(std::fabs(f.left), 0.99f + 1e-6f);
        ASSERT_LE(std::fabs(f.right), 0.99f + 1e-6f);
    }
    for (const size_t block : {size_t{1}, size_t{37}, size_t{128}}) {
        Rig cut(44100);
        const std::vector<Frame> out = cut.run(in, block);
        // Exact equality is meant: block borders may not cause even a rounding difference against
        // the run in a single block.
        for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(out[i], reference[i]) << "block " << block << " frame " << i;
    }
}

TEST(SoundLimiter, SwitchedOffOnlyDelays) {
    Rig rig(48000);
    rig.run(tone(3.0f, 1000));  // a reduction in force when the switch goes off
    rig.enabled = false;
    rig.run(std::vector<Frame>(48000 * 2));  // it releases
    const std::vector<Frame> in = tone(2.5f, 1000);
    const std::vector<Frame> out = rig.run(in);
    // Samples of 2.5 pass far above the ceiling, merely 96 frames late. The first 96 outputs still
    // belong to the silence before and are skipped.
    for (size_t i = 96; i < in.size(); ++i) ASSERT_NEAR(out[i].left, in[i - 96].left, 1e-6) << i;
    // Draining starts a new measurement; without it the minimum would still include the reduction
    // from the loud tone at the start.
    rig.stats.drain();
    rig.run(in);
    EXPECT_GT(rig.stats.drain().min_gain, 0.999999f);
}

// Only the bad sample is zeroed: the NaN frame keeps its right channel of 0.25. Input frames 10
// and 11 come out at 106 and 107. Their neighbours must be exactly 0.5 and the minimum gain
// exactly 1, so an infinity may not count as a peak, with the switch on or off.
TEST(SoundLimiter, NonFiniteSamplesLeaveAsSilence) {
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float Inf = std::numeric_limits<float>::infinity();
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        Rig rig(48000);
        rig.enabled = on;
        std::vector<Frame> in(400, Frame{0.5f, 0.5f});
        in[10] = Frame{NaN, 0.25f};
        in[11] = Frame{-Inf, Inf};
        const std::vector<Frame> out = rig.run(in, 64);
        EXPECT_EQ(out[106], (Frame{0.0f, 0.25f}));
        EXPECT_EQ(out[107], (Frame{0.0f, 0.0f}));
        for (size_t i = 96; i < out.size(); ++i) {
            ASSERT_TRUE(std::isfinite(out[i].left) && std::isfinite(out[i].right)) << i;
            if (i != 106 && i != 107) {
                ASSERT_EQ(out[i], (Frame{0.5f, 0.5f})) << i;
            }
        }
        EXPECT_EQ(rig.stats.drain().min_gain, 1.0f);
    }
}

}  // namespace
}  // namespace quarnel_app::sound::limiter
