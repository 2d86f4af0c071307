// The mix statistics' atomic merges and the meter's pass over a block.
#include "quarnel_app/game/sound/meter.hpp"

#include <bit>
#include <cmath>

namespace quarnel_app::sound::meter {

// Starts at the same neutral values drain() leaves behind: any real peak is above 0 and any
// reduction is below 1.
MixStats::MixStats() : peak_bits_(std::bit_cast<uint32_t>(0.0f)), min_gain_bits_(std::bit_cast<uint32_t>(1.0f)) {}

// Zero, negative and non-finite values are turned away first. Compared as unsigned bits, an
// infinity, a positive NaN or a set sign bit ranks above every finite positive float and would
// hold the peak until the next drain.
void MixStats::merge_peak(float magnitude) {
    if (!(magnitude > 0.0f) || !std::isfinite(magnitude)) return;
    const uint32_t bits = std::bit_cast<uint32_t>(magnitude);
    uint32_t seen = peak_bits_.load(std::memory_order_relaxed);
    // A failed exchange reloads `seen`, so the loop ends once the stored peak is at least as large
    // as this one.
    while (bits > seen && !peak_bits_.compare_exchange_weak(seen, bits, std::memory_order_relaxed)) {
    }
}

void MixStats::merge_min_gain(float gain) {
    // A gain that is not a number or negative would break the bit ordering; the limiter never makes one.
    if (!(gain >= 0.0f)) return;
    const uint32_t bits = std::bit_cast<uint32_t>(gain);
    uint32_t seen = min_gain_bits_.load(std::memory_order_relaxed);
    while (bits < seen && !min_gain_bits_.compare_exchange_weak(seen, bits, std::memory_order_relaxed)) {
    }
}

// The fields are exchanged one by one, so a block published midway can be split between this
// snapshot and the next, but no count is lost or taken twice.
MixStatsSnapshot MixStats::drain() {
    MixStatsSnapshot s;
    s.over = over_.exchange(0, std::memory_order_relaxed);
    s.nan = nan_.exchange(0, std::memory_order_relaxed);
    s.peak = std::bit_cast<float>(peak_bits_.exchange(std::bit_cast<uint32_t>(0.0f), std::memory_order_relaxed));
    s.min_gain = std::bit_cast<float>(min_gain_bits_.exchange(std::bit_cast<uint32_t>(1.0f), std::memory_order_relaxed));
    return s;
}

// Gathers the block's figures in locals and publishes them at the end, which keeps atomics out of
// the sample loop. Samples 0.5, -1.2, 1.0 and a NaN give a peak of 1.2, one over (1.0 itself is
// not over) and one not finite.
void Meter::process(std::span<engine::audio::Frame> frames, double /*dt*/) {
    float peak = 0.0f;
    uint64_t over = 0;
    uint64_t nan = 0;
    auto measure = [&](float sample) {
        const float magnitude = std::fabs(sample);
        if (!std::isfinite(magnitude)) {
            ++nan;
            return;
        }
        peak = std::fmax(peak, magnitude);
        if (magnitude > 1.0f) ++over;
    };
    for (const engine::audio::Frame& f : frames) {
        measure(f.left);
        measure(f.right);
    }
    stats_->merge_peak(peak);
    if (over != 0) stats_->add_over(over);
    if (nan != 0) stats_->add_nan(nan);
}

void install(engine::audio::MainTrackBuilder& track, std::shared_ptr<MixStats> stats) {
    track.add_effect(std::make_unique<Meter>(std::move(stats)));
}

}  // namespace quarnel_app::sound::meter
