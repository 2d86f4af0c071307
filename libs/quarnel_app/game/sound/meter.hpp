// The mix's shared statistics and the meter that measures the mix as the game asked for it, ahead
// of the limiter. Both the meter and the limiter run on the render thread and publish into
// `MixStats` once per block; the main thread drains it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/audio/effect.hpp"
#include "engine/audio/track.hpp"

namespace quarnel_app::sound::meter {

// What accumulated since the last drain.
struct MixStatsSnapshot {
    uint64_t over = 0;
    uint64_t nan = 0;
    float peak = 0.0f;
    float min_gain = 1.0f;
};

// Every float stored here is 0 or positive, so its bit pattern orders like the value: the float
// fields are merged by comparing bits as unsigned integers.
class MixStats {
public:
    MixStats();

    void add_over(uint64_t n) { over_.fetch_add(n, std::memory_order_relaxed); }
    void add_nan(uint64_t n) { nan_.fetch_add(n, std::memory_order_relaxed); }
    void merge_peak(float magnitude);
    void merge_min_gain(float gain);

    // Takes each field and leaves its reset value (0, 0, 0.0, 1.0).
    MixStatsSnapshot drain();

private:
    std::atomic<uint64_t> over_{0};
    std::atomic<uint64_t> nan_{0};
    std::atomic<uint32_t> peak_bits_;
    std::atomic<uint32_t> min_gain_bits_;
};

// Counts samples above full scale and samples that are not finite, and keeps the largest finite
// magnitude. The audio passes through unchanged.
class Meter final : public engine::audio::Effect {
public:
    explicit Meter(std::shared_ptr<MixStats> stats) : stats_(std::move(stats)) {}
    void process(std::span<engine::audio::Frame> frames, double dt) override;

private:
    std::shared_ptr<MixStats> stats_;
};

// Adds a meter to the end of the main track's chain, sharing the statistics.
void install(engine::audio::MainTrackBuilder& track, std::shared_ptr<MixStats> stats);

}  // namespace quarnel_app::sound::meter
