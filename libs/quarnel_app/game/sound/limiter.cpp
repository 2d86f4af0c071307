// The limiter's per-frame steps: needed gain, window minimum, smoothing, envelope, delay, output.
// The target at the moment a loud frame leaves the delay line is a mean of window minima that all
// include that frame, so the output never exceeds the ceiling.
#include "quarnel_app/game/sound/limiter.hpp"

#include <algorithm>
#include <cmath>

namespace quarnel_app::sound::limiter {

void Limiter::init(uint32_t sample_rate) {
    const double rate = sample_rate == 0 ? 1.0 : static_cast<double>(sample_rate);
    look_ahead_ = std::max<uint32_t>(1, static_cast<uint32_t>(std::lround(LOOK_AHEAD_SECONDS * rate)));
    delay_.assign(look_ahead_, engine::audio::Frame{});
    delay_pos_ = 0;
    window_.assign(look_ahead_ + 2, Needed{});
    window_front_ = 0;
    window_len_ = 0;
    ring_.assign(look_ahead_, 1.0f);
    ring_pos_ = 0;
    ring_sum_ = static_cast<double>(look_ahead_);
    sample_ = 0;
    gain_ = 1.0;
    release_coefficient_ = std::exp(-1000.0 / (rate * RELEASE_MS));
}

float Limiter::window_minimum(float needed) {
    const uint32_t cap = static_cast<uint32_t>(window_.size());
    auto at = [&](uint32_t i) -> Needed& { return window_[(window_front_ + i) % cap]; };
    while (window_len_ > 0 && at(window_len_ - 1).gain >= needed) --window_len_;
    // Frames n − L … n are at most L + 1 entries before the front is trimmed, so this never overflows.
    if (window_len_ < cap) {
        at(window_len_) = Needed{sample_, needed};
        ++window_len_;
    }
    const uint64_t oldest = sample_ < look_ahead_ ? 0 : sample_ - look_ahead_;
    while (window_len_ > 0 && at(0).sample < oldest) {
        window_front_ = (window_front_ + 1) % cap;
        --window_len_;
    }
    return window_len_ == 0 ? 1.0f : at(0).gain;
}

double Limiter::smooth(float minimum, bool enabled) {
    ring_sum_ += static_cast<double>(minimum) - static_cast<double>(ring_[ring_pos_]);
    ring_[ring_pos_] = minimum;
    ring_pos_ = (ring_pos_ + 1) % look_ahead_;
    return enabled ? ring_sum_ / static_cast<double>(look_ahead_) : 1.0;
}

engine::audio::Frame Limiter::delay(engine::audio::Frame in) {
    const engine::audio::Frame out = delay_[delay_pos_];
    delay_[delay_pos_] = in;
    delay_pos_ = (delay_pos_ + 1) % look_ahead_;
    ++sample_;
    return out;
}

void Limiter::process(std::span<engine::audio::Frame> frames, double /*dt*/) {
    if (look_ahead_ == 0) init(0);  // an engine that never announced its rate still gets a working limiter
    const bool enabled = enabled_->load(std::memory_order_relaxed);
    float lowest = 1.0f;
    for (engine::audio::Frame& frame : frames) {
        const engine::audio::Frame in{std::isfinite(frame.left) ? frame.left : 0.0f, std::isfinite(frame.right) ? frame.right : 0.0f};
        const float peak = std::max(std::fabs(in.left), std::fabs(in.right));
        const float needed = peak > CEILING ? CEILING / peak : 1.0f;
        const double target = smooth(window_minimum(needed), enabled);
        const double release = 1.0 - (1.0 - gain_) * release_coefficient_;
        gain_ = std::fmin(target, release);
        const float gain = static_cast<float>(gain_);
        const engine::audio::Frame out = delay(in);
        frame = engine::audio::Frame{out.left * gain, out.right * gain};
        lowest = std::fmin(lowest, gain);
    }
    stats_->merge_min_gain(lowest);
}

void install(std::vector<std::unique_ptr<engine::audio::Effect>>& effects, std::shared_ptr<meter::MixStats> stats,
             std::shared_ptr<const std::atomic<bool>> enabled) {
    effects.push_back(std::make_unique<Limiter>(std::move(stats), std::move(enabled)));
}

}  // namespace quarnel_app::sound::limiter
