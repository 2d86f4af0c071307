// The send tracks' reverb: per side eight feedback combs with a one-pole damping filter in parallel,
// then four all-passes in series; the right side's delays are a little longer, which spreads the tail.
// Its delay lines are sized for the highest supported rate at construction, so a change of sample
// rate on the render thread only shortens the part in use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/audio/frame.hpp"
#include "engine/audio/glide.hpp"
#include "engine/audio/track.hpp"

namespace engine::audio::detail {

inline constexpr std::uint32_t REVERB_MAX_RATE = 192000;

class Reverb {
public:
    explicit Reverb(const ReverbSettings& settings);
    // Clears the tail and fits the delays to the rate (rates above REVERB_MAX_RATE use its lengths).
    void set_sample_rate(std::uint32_t sample_rate);
    void set_feedback(float value, double seconds);
    void set_damping(float value, double seconds);
    void set_stereo_width(float value, double seconds);
    void set_mix(float value, double seconds);
    // In place: the block becomes dry × (1 − mix) + wet × mix. Non-finite input is taken as silence so
    // that it cannot poison the tail.
    void process(std::span<Frame> frames);

private:
    struct Line {
        std::vector<float> buffer;
        std::size_t length = 1;
        std::size_t position = 0;
        float filter = 0.0f;  // the combs' damping state
    };
    static constexpr std::size_t COMBS = 8;
    static constexpr std::size_t ALLPASSES = 4;

    std::array<std::array<Line, COMBS>, 2> combs_;
    std::array<std::array<Line, ALLPASSES>, 2> allpasses_;
    std::uint32_t sample_rate_ = 0;
    Glide feedback_, damping_, width_, mix_;
};

}  // namespace engine::audio::detail
