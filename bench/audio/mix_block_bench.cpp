// The render of one 256-frame block at 48 kHz through the whole main track (master, meter,
// limiter, gate) with 12 looping spatial voices sent to the reverb and 4 streams, against a plain
// loop that sums 16 sources with a gain each into the same block. "rt_share" is the block's render
// time (wall clock) over its 5.33 ms of real time; divide the mixer's time by the plain loop's for
// the ratio. (The benchmark library prints the share with an "s" after it; it is a plain fraction.)
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/audio/decode.hpp"
#include "quarnel_app/game/sound/mixer.hpp"

namespace {

using engine::audio::Frame;
constexpr std::uint32_t RATE = 48000;
constexpr std::size_t BLOCK = 256;
constexpr int VOICES = 12;
constexpr int STREAMS = 4;

// A stream without a file: a tone that never ends, so the block measures mixing, not decoding.
class ToneDecoder final : public engine::audio::StreamDecoder {
public:
    explicit ToneDecoder(float hz) : step_(2.0 * std::numbers::pi * hz / RATE) {}
    std::uint32_t sample_rate() const override { return RATE; }
    std::optional<std::uint64_t> frames() const override { return std::nullopt; }
    engine::Result<std::size_t> read(std::span<Frame> out) override {
        for (Frame& f : out) {
            const float v = 0.1f * static_cast<float>(std::sin(phase_));
            f = Frame{v, v};
            phase_ += step_;
        }
        return out.size();
    }
    engine::Result<void> seek(std::uint64_t) override { return {}; }

private:
    double step_;
    double phase_ = 0.0;
};

engine::audio::StaticSoundData looping_tone(float hz) {
    auto frames = std::make_shared<std::vector<Frame>>(RATE);
    for (std::size_t i = 0; i < frames->size(); ++i) {
        const float v = 0.1f * std::sin(2.0f * std::numbers::pi_v<float> * hz * static_cast<float>(i) / RATE);
        (*frames)[i] = Frame{v, -v};
    }
    engine::audio::StaticSoundData sound;
    sound.sample_rate = RATE;
    sound.frames = std::move(frames);
    sound.settings.loop_region = engine::audio::LoopRegion{};
    return sound;
}

void BM_MixerBlock(benchmark::State& state) {
    auto backend = std::make_unique<quarnel_app::sound::mixer::OfflineMixerOutput>(RATE);
    auto output = backend->output();
    auto mixer = quarnel_app::sound::mixer::Mixer::create(std::move(backend));
    if (!mixer) {
        state.SkipWithError(mixer.error().to_string().c_str());
        return;
    }
    mixer->reverb_send().set_volume(0.0f);
    std::vector<quarnel_app::sound::mixer::Spatial> voices;
    for (int i = 0; i < VOICES; ++i) {
        const float angle = static_cast<float>(i) * 0.5f;
        auto played = mixer->play_3d(looping_tone(220.0f + 30.0f * static_cast<float>(i)), {10.0f * std::sin(angle), 0.0f, -10.0f * std::cos(angle)}, true);
        if (!played) {
            state.SkipWithError(played.error().to_string().c_str());
            return;
        }
        voices.push_back(std::move(*played));
    }
    for (int i = 0; i < STREAMS; ++i) {
        auto played = mixer->play_stream(engine::audio::StreamingSoundData(std::make_unique<ToneDecoder>(110.0f * static_cast<float>(i + 1))));
        if (!played) {
            state.SkipWithError(played.error().to_string().c_str());
            return;
        }
    }
    engine::audio::Renderer& renderer = *output->renderer();
    std::vector<float> block(BLOCK * 2);
    for (int warm = 0; warm < 64; ++warm) {
        renderer.on_start_processing();
        renderer.process(block, 2);
    }
    for (auto _ : state) {
        renderer.on_start_processing();
        renderer.process(block, 2);
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.counters["rt_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * BLOCK / RATE,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixerBlock)->UseRealTime();

// The baseline: 16 sources, each read at its own position with a gain, summed into the block.
void BM_PlainMixLoop(benchmark::State& state) {
    std::vector<std::vector<Frame>> sources;
    for (int i = 0; i < VOICES + STREAMS; ++i) sources.push_back(*looping_tone(220.0f + 30.0f * static_cast<float>(i)).frames);
    std::vector<std::size_t> positions(sources.size(), 0);
    std::vector<float> gains(sources.size(), 0.5f);
    std::vector<Frame> block(BLOCK);
    for (auto _ : state) {
        std::fill(block.begin(), block.end(), Frame{});
        for (std::size_t s = 0; s < sources.size(); ++s) {
            const std::vector<Frame>& src = sources[s];
            std::size_t at = positions[s];
            for (Frame& f : block) {
                f.left += src[at].left * gains[s];
                f.right += src[at].right * gains[s];
                if (++at == src.size()) at = 0;
            }
            positions[s] = at;
        }
        benchmark::DoNotOptimize(block.data());
        benchmark::ClobberMemory();
    }
    state.counters["rt_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * BLOCK / RATE,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainMixLoop)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
