// The comb/all-pass reverb of the send tracks.
#include "engine/audio/reverb.hpp"

#include <algorithm>
#include <cmath>

namespace engine::audio::detail {

namespace {

// Delay lengths in frames at 44,100 Hz; the right side adds REVERB_SPREAD to each.
constexpr std::array<std::size_t, 8> REVERB_COMB_TUNING = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<std::size_t, 4> REVERB_ALLPASS_TUNING = {556, 441, 341, 225};
constexpr std::size_t REVERB_SPREAD = 23;
// The rate at which the two tuning tables hold as written; reverb_length scales them to the
// engine's rate.
constexpr double REVERB_TUNING_RATE = 44100.0;
// The combs sum eight copies of the input: scaled down going in, and the wet side back up coming out.
constexpr float REVERB_INPUT_GAIN = 0.015f;
constexpr float REVERB_WET_SCALE = 3.0f;
constexpr float REVERB_ALLPASS_FEEDBACK = 0.5f;
// Kept below 1 because the damping filter passes a steady signal at full strength: with a loop
// gain of 1 a comb would never decay.
constexpr float REVERB_MAX_FEEDBACK = 0.99f;

// Scales a delay from the tuning rate and rounds it: 1116 frames become 1215 at 48,000 Hz
// (1214.7). At very low rates the result would round to 0, so it is held at 1, which keeps each
// line with a frame to read.
std::size_t reverb_length(std::size_t tuning, std::uint32_t rate) {
    const double r = std::min<double>(rate, REVERB_MAX_RATE);
    return std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(tuning * r / REVERB_TUNING_RATE)));
}

float reverb_unit(float value, float top) { return std::clamp(value, 0.0f, top); }

float reverb_finite(float sample) { return std::isfinite(sample) ? sample : 0.0f; }

}  // namespace

Reverb::Reverb(const ReverbSettings& settings)
    : feedback_(Glide::at(reverb_unit(settings.feedback, REVERB_MAX_FEEDBACK))),
      damping_(Glide::at(reverb_unit(settings.damping, 1.0f))),
      width_(Glide::at(reverb_unit(settings.stereo_width, 1.0f))),
      mix_(Glide::at(reverb_unit(settings.mix, 1.0f))) {
    // Both sides get room for the spread, though the left never uses it. Allocating here lets
    // set_sample_rate work by setting lengths and filling with zeros.
    for (std::size_t side = 0; side < 2; ++side) {
        for (std::size_t i = 0; i < COMBS; ++i)
            combs_[side][i].buffer.assign(reverb_length(REVERB_COMB_TUNING[i] + REVERB_SPREAD, REVERB_MAX_RATE) + 1, 0.0f);
        for (std::size_t i = 0; i < ALLPASSES; ++i)
            allpasses_[side][i].buffer.assign(reverb_length(REVERB_ALLPASS_TUNING[i] + REVERB_SPREAD, REVERB_MAX_RATE) + 1,
                                              0.0f);
    }
    // Gives the lines a usable length and the glides a rate before the first setter or block.
    set_sample_rate(48000);
}

void Reverb::set_sample_rate(std::uint32_t sample_rate) {
    sample_rate_ = sample_rate == 0 ? 1 : sample_rate;
    for (std::size_t side = 0; side < 2; ++side) {
        const std::size_t spread = side == 0 ? 0 : REVERB_SPREAD;
        for (std::size_t i = 0; i < COMBS; ++i) {
            Line& line = combs_[side][i];
            // The cap keeps the index inside the buffer. At 48,000 Hz the first comb is 1215
            // frames on the left and 1240 on the right.
            line.length = std::min(line.buffer.size(), reverb_length(REVERB_COMB_TUNING[i] + spread, sample_rate_));
            // A position left over from a longer line could lie beyond the new length.
            line.position = 0;
            line.filter = 0.0f;
            std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
        }
        for (std::size_t i = 0; i < ALLPASSES; ++i) {
            Line& line = allpasses_[side][i];
            line.length = std::min(line.buffer.size(), reverb_length(REVERB_ALLPASS_TUNING[i] + spread, sample_rate_));
            line.position = 0;
            std::fill(line.buffer.begin(), line.buffer.end(), 0.0f);
        }
    }
}

// NaN has to be turned away here, as std::clamp would return it unchanged and it would stay in the
// feedback loop. Other values are clamped, so 1.5 glides to 0.99. The three setters below work
// alike with a top of 1.
void Reverb::set_feedback(float value, double seconds) {
    if (!std::isnan(value)) feedback_.set(reverb_unit(value, REVERB_MAX_FEEDBACK), seconds, sample_rate_);
}
void Reverb::set_damping(float value, double seconds) {
    if (!std::isnan(value)) damping_.set(reverb_unit(value, 1.0f), seconds, sample_rate_);
}
void Reverb::set_stereo_width(float value, double seconds) {
    if (!std::isnan(value)) width_.set(reverb_unit(value, 1.0f), seconds, sample_rate_);
}
void Reverb::set_mix(float value, double seconds) {
    if (!std::isnan(value)) mix_.set(reverb_unit(value, 1.0f), seconds, sample_rate_);
}

void Reverb::process(std::span<Frame> frames) {
    for (Frame& frame : frames) {
        // The glides are stepped once per frame, outside the side loop, so that both sides use the
        // same values.
        const float feedback = feedback_.next();
        const float damping = damping_.next();
        const float width = width_.next();
        const float mix = mix_.next();
        const float in_left = reverb_finite(frame.left);
        const float in_right = reverb_finite(frame.right);
        const float input = (in_left + in_right) * REVERB_INPUT_GAIN;

        float wet[2] = {0.0f, 0.0f};
        for (std::size_t side = 0; side < 2; ++side) {
            for (Line& comb : combs_[side]) {
                // Reading the slot before overwriting it makes the delay exactly length frames.
                const float out = comb.buffer[comb.position];
                comb.filter = out * (1.0f - damping) + comb.filter * damping;
                // A fading tail would otherwise sink into subnormal floats, which many processors
                // handle slowly.
                if (std::fabs(comb.filter) < 1e-30f) comb.filter = 0.0f;
                comb.buffer[comb.position] = input + comb.filter * feedback;
                if (++comb.position >= comb.length) comb.position = 0;
                wet[side] += out;
            }
            for (Line& pass : allpasses_[side]) {
                const float delayed = pass.buffer[pass.position];
                // With the write below, a single 1 going in comes out as −1 at once, 1 after one
                // length and 0.5 after two.
                const float out = delayed - wet[side];
                pass.buffer[pass.position] = wet[side] + delayed * REVERB_ALLPASS_FEEDBACK;
                if (++pass.position >= pass.length) pass.position = 0;
                wet[side] = out;
            }
        }
        const float gain = mix * REVERB_WET_SCALE;
        // The two shares add up to gain. Width 1 keeps the sides apart, 0.5 mixes them 0.75 to
        // 0.25, and 0 gives both sides the same signal.
        const float same = gain * (width / 2.0f + 0.5f);
        const float cross = gain * ((1.0f - width) / 2.0f);
        const float dry = 1.0f - mix;
        // The dry part uses the filtered inputs, so a NaN in the frame does not come back through
        // it.
        frame.left = wet[0] * same + wet[1] * cross + in_left * dry;
        frame.right = wet[1] * same + wet[0] * cross + in_right * dry;
    }
}

}  // namespace engine::audio::detail
