// The cost of one 256-frame block of the audio engine's renderer with 12 spatial voices (wet, into
// the reverb send), 4 streams and the reverb, against a plain loop that only sums 16 sources with a
// gain each. A block is 5.33 ms of sound at 48 kHz; its share of that is the block's time / 5333 µs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "engine/audio/audio.hpp"
#include "engine/audio/offline_backend.hpp"

namespace {

using namespace engine::audio;

// Two timed loops produce 256-frame stereo blocks: one sums sixteen prepared tones directly, the
// other drives the engine's renderer by hand through an offline backend. Both draw on the same
// tone generator, and the engine's streams get its output wrapped as WAV bytes. Tones, tracks and
// streams are made before the loops start, so their setup is not timed. The engine's setup has a
// fixed order: the output is taken from the backend before the backend moves into the manager.
constexpr std::uint32_t BENCH_RATE = 48000;
constexpr std::size_t BENCH_BLOCK = 256;
constexpr std::size_t BENCH_SOURCES = 16;

std::vector<Frame> bench_tone(std::size_t frames, float hz) {
    std::vector<Frame> v(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        // An amplitude of 0.1 keeps the plain loop's sum below 1: its gains of 0.50 to 0.65 add up
        // to 9.2, so the peak is at most 0.92.
        const float s = 0.1f * std::sin(6.2831853f * hz * static_cast<float>(i) / BENCH_RATE);
        v[i] = {s, s};
    }
    return v;
}

// A mono 16-bit WAV of a tone, written by hand.
std::vector<std::uint8_t> bench_wav(std::size_t frames, float hz) {
    auto put32 = [](std::vector<std::uint8_t>& b, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto put16 = [](std::vector<std::uint8_t>& b, std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    std::vector<std::uint8_t> b{'R', 'I', 'F', 'F'};
    // The RIFF size leaves out its own eight bytes: 96,000 frames give 192,000 data bytes, a size
    // field of 192,036 and 192,044 bytes in all.
    put32(b, static_cast<std::uint32_t>(36 + frames * 2));
    // Going through std::string drops the literal's terminating zero, which a loop over the array
    // itself would write into the header.
    for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<std::uint8_t>(c));
    put32(b, 16);
    put16(b, 1);
    put16(b, 1);
    put32(b, BENCH_RATE);
    put32(b, BENCH_RATE * 2);
    put16(b, 2);
    put16(b, 16);
    for (char c : std::string("data")) b.push_back(static_cast<std::uint8_t>(c));
    put32(b, static_cast<std::uint32_t>(frames * 2));
    // The signed cast comes first because converting a negative float straight to an unsigned type
    // is undefined; a sample of -0.1 becomes -3276 and is stored as 62260.
    for (const Frame& f : bench_tone(frames, hz)) put16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(f.left * 32767.0f)));
    return b;
}

void BM_PlainMixLoop(benchmark::State& state) {
    std::vector<std::vector<Frame>> sources;
    for (std::size_t s = 0; s < BENCH_SOURCES; ++s) sources.push_back(bench_tone(48000, 200.0f + 50.0f * s));
    std::vector<Frame> out(BENCH_BLOCK);
    std::size_t pos = 0;
    for (auto _ : state) {
        std::fill(out.begin(), out.end(), Frame{});
        for (std::size_t s = 0; s < BENCH_SOURCES; ++s) {
            const float gain = 0.5f + 0.01f * static_cast<float>(s);
            for (std::size_t i = 0; i < BENCH_BLOCK; ++i) {
                out[i].left += sources[s][pos + i].left * gain;
                out[i].right += sources[s][pos + i].right * gain;
            }
        }
        // The modulus keeps pos below 47,744, so pos + 255 stays inside the 48,000 frames. From
        // 47,616 the next position is 128, not 0.
        pos = (pos + BENCH_BLOCK) % (48000 - BENCH_BLOCK);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainMixLoop);

void BM_RenderBlock(benchmark::State& state) {
    auto backend = std::make_unique<OfflineBackend>(BENCH_RATE);
    auto output = backend->output();
    auto manager = AudioManager::create({}, std::move(backend));
    if (!manager) {
        state.SkipWithError(manager.error().to_string().c_str());
        return;
    }
    auto listener = manager->add_listener(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    SendTrackSettings send_settings;
    send_settings.reverb = ReverbSettings{0.85f, 0.5f, 1.0f, 1.0f};
    auto send = manager->add_send_track(send_settings);
    std::vector<SpatialTrackHandle> tracks;
    for (int v = 0; v < 12; ++v) {
        SpatialTrackSettings settings;
        settings.position = {std::sin(static_cast<float>(v)) * 10.0f, 0.0f, std::cos(static_cast<float>(v)) * 10.0f};
        settings.listener = listener->id();
        settings.sends.push_back({send->id(), 0.0f});
        auto track = manager->add_spatial_sub_track(settings);
        StaticSoundData sound;
        sound.sample_rate = 44100;  // resampled, as most kit files are
        sound.frames = std::make_shared<const std::vector<Frame>>(bench_tone(44100, 300.0f + 40.0f * v));
        sound.settings.loop_region = LoopRegion{};
        sound.settings.volume_db = -6.0f;
        (void)track->play(sound);
        // The handles live until the benchmark returns, so none is released while blocks are
        // timed.
        tracks.push_back(std::move(*track));
    }
    std::vector<StreamHandle> streams;
    for (int s = 0; s < 4; ++s) {
        auto stream = open_stream(bench_wav(96000, 110.0f * (s + 1)));
        stream->settings.loop_region = LoopRegion{};
        streams.push_back(*manager->play(std::move(*stream)));
    }
    std::vector<float> block(BENCH_BLOCK * 2);
    Renderer& renderer = *output->renderer();
    for (auto _ : state) {
        // The decoding thread gets the time a device would give it between blocks.
        state.PauseTiming();
        // The sleep falls between PauseTiming and ResumeTiming, so it is left out of the block's
        // time.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        state.ResumeTiming();
        renderer.on_start_processing();
        renderer.process(block, 2);
        benchmark::DoNotOptimize(block.data());
    }
    // The value is seconds of sound; as an inverted rate it becomes time spent per second of
    // sound. A thousand blocks are 5.33 s, so 0.16 s of rendering reports 0.03.
    state.counters["share_of_real_time"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * BENCH_BLOCK / BENCH_RATE,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RenderBlock)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
