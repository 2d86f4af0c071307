// The look-ahead peak limiter at the end of the main track: 2 ms of look-ahead, a ceiling of 0.99
// of full scale and a release with a 120 ms time constant. It runs on the render thread and
// allocates only when the sample rate is set.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/effect.hpp"
#include "quarnel_app/game/sound/meter.hpp"

namespace quarnel_app::sound::limiter {

inline constexpr float CEILING = 0.99f;
inline constexpr double LOOK_AHEAD_SECONDS = 0.002;
inline constexpr double RELEASE_MS = 120.0;

class Limiter final : public engine::audio::Effect {
public:
    // Buffers are empty until `init`; the switch is read once per block.
    Limiter(std::shared_ptr<meter::MixStats> stats, std::shared_ptr<const std::atomic<bool>> enabled)
        : stats_(std::move(stats)), enabled_(std::move(enabled)) {}

    void init(uint32_t sample_rate) override;
    void on_change_sample_rate(uint32_t sample_rate) override { init(sample_rate); }
    // Rewrites the block in place, L frames late. A sample that is not finite enters as silence,
    // so it never reaches the gain, the delay line or anything after the limiter.
    void process(std::span<engine::audio::Frame> frames, double dt) override;

    [[nodiscard]] uint32_t look_ahead() const { return look_ahead_; }
    [[nodiscard]] float gain() const { return static_cast<float>(gain_); }

private:
    struct Needed {
        uint64_t sample = 0;
        float gain = 1.0f;
    };

    float window_minimum(float needed);
    double smooth(float minimum, bool enabled);
    engine::audio::Frame delay(engine::audio::Frame in);

    // Delay line of L frames.
    std::vector<engine::audio::Frame> delay_;
    uint32_t delay_pos_ = 0;
    // Monotonic queue of needed gains over frames n − L … n, increasing from front to back, kept
    // in a fixed ring of L + 2 entries so that processing never allocates.
    std::vector<Needed> window_;
    uint32_t window_front_ = 0;
    uint32_t window_len_ = 0;
    // The last L window minima and their running sum; their mean is the gain target.
    std::vector<float> ring_;
    uint32_t ring_pos_ = 0;
    double ring_sum_ = 0.0;
    uint64_t sample_ = 0;
    uint32_t look_ahead_ = 0;
    // The envelope is kept in double precision: in single precision 1 − (1 − g)·c rounds back to g
    // once 1 − g is below about 1.7e-4 at 48 kHz, so the gain would never return to 1.
    double gain_ = 1.0;
    double release_coefficient_ = 0.0;
    std::shared_ptr<meter::MixStats> stats_;
    std::shared_ptr<const std::atomic<bool>> enabled_;
};

// Puts a limiter at the end of the main track's effects, sharing the statistics and the switch.
void install(std::vector<std::unique_ptr<engine::audio::Effect>>& effects, std::shared_ptr<meter::MixStats> stats,
             std::shared_ptr<const std::atomic<bool>> enabled);

}  // namespace quarnel_app::sound::limiter
