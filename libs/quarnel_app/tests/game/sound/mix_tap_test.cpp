// Mix taps on an offline-rendered main track: the recording read back against the render, the
// header after every write, the end before the 32-bit sizes wrap, whole frames dropped on a full
// ring, and the cases that leave the mix untapped.
#include "quarnel_app/game/sound/mix_tap.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/manager.hpp"
#include "engine/audio/offline_backend.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/tests/game/sound/wav_reader.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::sound::mix_tap {
namespace {

using engine::audio::Frame;
using namespace std::chrono_literals;
constexpr std::uint32_t RATE = 48000;

bool logged(std::string_view text) { return quarnel_fixtures::log_lines_with(text) > 0; }

// An engine over the offline backend with whatever the test put on its main track, playing a
// sound whose left and right differ in every frame.
struct Rig {
    std::shared_ptr<engine::audio::OfflineOutput> out;
    std::optional<engine::audio::AudioManager> manager;

    Rig(engine::audio::AudioManagerSettings settings, std::size_t sound_frames) {
        auto backend = std::make_unique<engine::audio::OfflineBackend>(RATE);
        out = backend->output();
        auto created = engine::audio::AudioManager::create(std::move(settings), std::move(backend));
        EXPECT_TRUE(created.has_value()) << created.error().to_string();
        manager.emplace(std::move(*created));
        auto frames = std::make_shared<std::vector<Frame>>(sound_frames);
        for (std::size_t i = 0; i < sound_frames; ++i) {
            const float s = 0.5f * std::sin(static_cast<float>(i) * 0.013f);
            (*frames)[i] = {s, -0.25f * s + 0.1f};
        }
        engine::audio::StaticSoundData sound;
        sound.sample_rate = RATE;
        sound.frames = std::move(frames);
        EXPECT_TRUE(manager->play(std::move(sound)).has_value());
    }
    // Tears the main track down: the tap goes and its writer finishes.
    void drop() {
        manager.reset();
        out.reset();
    }
};

TEST(SoundMixTap, TenSecondsReadBackEqualTheRender) {
    quarnel_app_test::TempDir dir;
    const auto path = dir.path() / "mix.wav";
    engine::log::clear_recent();
    engine::audio::AudioManagerSettings settings;
    auto tap = install_at(settings.main_track, path, RATE, TapOptions{.wake = 5ms});
    ASSERT_TRUE(tap.has_value());
    EXPECT_TRUE(logged("mix tap: recording to " + path.string()));

    Rig rig(std::move(settings), 10 * RATE);
    std::vector<Frame> rendered;
    for (int second = 0; second < 10; ++second) {
        const std::vector<Frame> block = rig.out->render(RATE);
        rendered.insert(rendered.end(), block.begin(), block.end());
        // The file is a valid WAV of everything written so far, read while it is recorded.
        const quarnel_app_test::TapFile partial = quarnel_app_test::wait_for_frames(path, rendered.size());
        ASSERT_EQ(partial.data_size(), rendered.size() * 8) << "second " << second;
        ASSERT_EQ(partial.riff_size(), 36 + rendered.size() * 8);
    }
    EXPECT_EQ(tap->frames_seen->load(), 10u * RATE);
    rig.drop();
    ASSERT_EQ(tap->finished.wait_for(5s), std::future_status::ready);

    const quarnel_app_test::TapFile file = quarnel_app_test::read_tap(path);
    ASSERT_EQ(file.bytes.size(), 3'840'044u);
    const auto header = wav_header(RATE, 3'840'000);
    EXPECT_EQ(file.bytes.substr(0, 44), std::string(reinterpret_cast<const char*>(header.data()), header.size()));
    EXPECT_EQ(file.bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(file.riff_size(), 3'840'036u);
    EXPECT_EQ(file.bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(file.u32(16), 16u);
    EXPECT_EQ(file.u32(20), 3u | (2u << 16));  // IEEE float, two channels
    EXPECT_EQ(file.u32(24), RATE);
    EXPECT_EQ(file.u32(28), RATE * 8);
    EXPECT_EQ(file.u32(32), 8u | (32u << 16));  // 8 bytes a frame, 32 bits a sample
    EXPECT_EQ(file.bytes.substr(36, 4), "data");
    EXPECT_EQ(file.data_size(), 3'840'000u);
    EXPECT_EQ(file.frames(), rendered);
    EXPECT_NE(rendered[1000].left, 0.0f);
    EXPECT_TRUE(logged("mix tap: closed — 10.0s of mix recorded"));
}

TEST(SoundMixTap, EndsValidBeforeTheSizesWouldOverflow) {
    quarnel_app_test::TempDir dir;
    const auto path = dir.path() / "mix.wav";
    engine::log::clear_recent();
    engine::audio::AudioManagerSettings settings;
    // 1000 frames and a half: the limit is kept in whole frames.
    auto tap = install_at(settings.main_track, path, RATE, TapOptions{.wake = 5ms, .data_limit = 8004});
    ASSERT_TRUE(tap.has_value());
    Rig rig(std::move(settings), 10 * RATE);
    const std::vector<Frame> first = rig.out->render(RATE);
    ASSERT_EQ(tap->finished.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(logged("mix tap: the WAV file is full after 0.0s of mix — recording ended"));

    // The mix runs on past the writer's end: the ring fills, then frames are dropped.
    for (int second = 0; second < 9; ++second) (void)rig.out->render(RATE);
    EXPECT_EQ(tap->frames_seen->load(), 10u * RATE);

    const quarnel_app_test::TapFile file = quarnel_app_test::read_tap(path);
    ASSERT_EQ(file.bytes.size(), 44u + 8000u);
    EXPECT_EQ(file.riff_size(), 8036u);
    EXPECT_EQ(file.data_size(), 8000u);
    EXPECT_EQ(file.frames(), std::vector<Frame>(first.begin(), first.begin() + 1000));
    // The real limit leaves the riff size at its largest value that does not wrap.
    EXPECT_EQ(WAV_DATA_LIMIT % 8, 0u);
    EXPECT_LE(WAV_DATA_LIMIT + 36, 0xFFFFFFFFull);
    EXPECT_GT(WAV_DATA_LIMIT + 36 + 8, 0xFFFFFFFFull);
}

TEST(SoundMixTap, AFullRingDropsWholeFrames) {
    auto [producer, consumer] = engine::spsc_ring<float>(5);
    auto seen = std::make_shared<std::atomic<std::uint64_t>>(0);
    Tap tap(std::move(producer), seen);
    std::vector<Frame> block = {{1, -1}, {2, -2}, {3, -3}};
    const std::vector<Frame> unchanged = block;
    tap.process(block, 3.0 / RATE);
    EXPECT_EQ(block, unchanged);
    EXPECT_EQ(seen->load(), 3u);
    ASSERT_EQ(consumer.slots(), 4u);
    EXPECT_EQ(*consumer.pop(), 1.0f);  // two free slots now: room for one frame
    tap.process(block, 3.0 / RATE);
    EXPECT_EQ(seen->load(), 6u);
    std::vector<float> got;
    while (auto s = consumer.pop()) got.push_back(*s);
    EXPECT_EQ(got, (std::vector<float>{-1, 2, -2, 1, -1}));
}

TEST(SoundMixTap, NoTapWhenTheFileCannotBeCreated) {
    quarnel_app_test::TempDir dir;
    const std::filesystem::path path = dir.path() / "missing" / "mix.wav";
    engine::log::clear_recent();
    engine::audio::MainTrackBuilder track;
    EXPECT_FALSE(install_at(track, path, RATE).has_value());
    EXPECT_TRUE(track.effects().empty());
    EXPECT_TRUE(logged("mix tap: cannot create " + path.string() + ": No such file or directory"));
    EXPECT_FALSE(logged("mix tap: recording to"));
}

// A thread that cannot be made stops the program, as every thread of the program does.
TEST(SoundMixTap, AWriterThatCannotStartStopsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    quarnel_app_test::TempDir dir;
    const auto refuse = [](std::string_view, std::function<void()>) -> engine::Result<void> {
        return engine::fail("Resource temporarily unavailable");
    };
    EXPECT_DEATH(
        {
            engine::audio::MainTrackBuilder track;
            (void)install_at(track, dir.path() / "mix.wav", RATE, TapOptions{.start = refuse});
        },
        "spawn mix-tap writer: Resource temporarily unavailable");
}

TEST(SoundMixTap, TheVariableNamesTheFileWhenTheRateIsKnown) {
    quarnel_app_test::TempDir dir;
    const std::string path = (dir.path() / "env.wav").string();
    {
        engine::env::ScopedEnv env(std::vector<std::pair<std::string, std::string>>{});
        engine::audio::MainTrackBuilder track;
        install(track, RATE);
        EXPECT_TRUE(track.effects().empty());
    }
    engine::env::ScopedEnv env({{"QUARNEL_MIX_TAP", path}});
    {
        engine::log::clear_recent();
        engine::audio::MainTrackBuilder track;
        install(track, std::nullopt);
        EXPECT_TRUE(track.effects().empty());
        EXPECT_TRUE(logged("mix tap: device sample rate unknown — not recording"));
    }
    engine::audio::MainTrackBuilder track;
    install(track, RATE);
    EXPECT_EQ(track.effects().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace quarnel_app::sound::mix_tap
