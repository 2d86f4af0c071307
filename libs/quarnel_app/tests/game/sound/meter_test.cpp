// The meter's counts and peak, and the drain that hands them to the main thread.
#include "quarnel_app/game/sound/meter.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <thread>
#include <vector>

namespace quarnel_app::sound::meter {
namespace {

using engine::audio::Frame;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float Inf = std::numeric_limits<float>::infinity();

TEST(SoundMeter, CountsOverAndNonFiniteAndPassesAudioThrough) {
    auto shared = std::make_shared<MixStats>();
    MixStats& stats = *shared;
    Meter meter(shared);
    std::vector<Frame> block{{0.5f, -1.0f}, {-1.5f, NaN}, {Inf, 0.25f}, {1.0001f, -Inf}};
    const std::vector<Frame> before = block;
    meter.process(block, 0.0);
    for (size_t i = 0; i < block.size(); ++i) {
        EXPECT_EQ(std::bit_cast<uint64_t>(block[i]), std::bit_cast<uint64_t>(before[i])) << i;
    }
    MixStatsSnapshot s = stats.drain();
    EXPECT_EQ(s.over, 2u);  // exactly 1.0 is not over
    EXPECT_EQ(s.nan, 3u);
    EXPECT_EQ(s.peak, 1.5f);  // the infinities and the NaN leave the peak alone
    EXPECT_EQ(s.min_gain, 1.0f);

    s = stats.drain();
    EXPECT_EQ(s.over, 0u);
    EXPECT_EQ(s.nan, 0u);
    EXPECT_EQ(s.peak, 0.0f);
}

TEST(SoundMeter, StatsMergeMaximumPeakAndMinimumGainAcrossWriters) {
    MixStats stats;
    std::vector<std::jthread> writers;
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([&stats, t] {
            for (int i = 1; i <= 1000; ++i) {
                stats.merge_peak(static_cast<float>(i * (t + 1)) / 1000.0f);
                stats.merge_min_gain(1.0f - static_cast<float>(i * (t + 1)) / 8000.0f);
                stats.add_over(1);
            }
        });
    }
    writers.clear();
    const MixStatsSnapshot s = stats.drain();
    EXPECT_EQ(s.peak, 4.0f);
    EXPECT_EQ(s.min_gain, 0.5f);
    EXPECT_EQ(s.over, 4000u);
    // A non-finite or negative value never lands in the float fields.
    stats.merge_peak(NaN);
    stats.merge_peak(Inf);
    stats.merge_min_gain(NaN);
    stats.merge_min_gain(-1.0f);
    const MixStatsSnapshot after = stats.drain();
    EXPECT_EQ(after.peak, 0.0f);
    EXPECT_EQ(after.min_gain, 1.0f);
}

}  // namespace
}  // namespace quarnel_app::sound::meter
