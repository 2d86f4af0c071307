// The renderer neither allocates nor frees: every operator new and delete on the rendering thread
// is counted while a busy mix (sub-tracks with sends, the reverb, a stream, chain effects, commands,
// sounds ending) renders.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>

#include "engine/audio/audio.hpp"

namespace {
// Kept per thread, so heap use on other threads during a round stays out of the count. It goes up
// only inside render_counted, around the calls into the renderer.
thread_local bool counting = false;
std::atomic<int> heap_calls{0};
}  // namespace

// Replaces the operator for the whole program, so library code is counted too. malloc(0) may
// return null, which new must not do for a successful request, hence the one byte.
void* operator new(std::size_t n) {
    if (counting) heap_calls.fetch_add(1);
    if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
    throw std::bad_alloc();
}
// Deleting null frees nothing and is not counted.
void operator delete(void* p) noexcept {
    if (counting && p) heap_calls.fetch_add(1);
    std::free(p);
}
// Forwards to the plain form, so a sized delete is counted once.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace engine::audio {
namespace {

struct Halver final : Effect {
    void process(std::span<Frame> frames, double) override {
        for (Frame& f : frames) f = {f.left * 0.5f, f.right * 0.5f};
    }
};

TEST(AudioRenderThread, RendersWithoutTouchingTheHeap) {
    AudioManagerSettings settings;
    auto gate = settings.main_track.add_volume_control(0.0f);
    settings.main_track.add_effect(std::make_unique<Halver>());
    auto backend = std::make_unique<OfflineBackend>(48000);
    // Taken before the backend is moved into the manager; the test drives the renderer through it.
    auto output = backend->output();
    auto manager = AudioManager::create(std::move(settings), std::move(backend));
    ASSERT_TRUE(manager);
    auto listener = manager->add_listener(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    SendTrackSettings send_settings;
    send_settings.reverb = ReverbSettings{};
    auto send = manager->add_send_track(send_settings);

    StaticSoundData short_sound;
    short_sound.sample_rate = 44100;
    // 300 frames at 44.1 kHz make about 327 at 48 kHz, so these sounds end inside the first
    // counted block of 512 and their ending is measured as well.
    short_sound.frames = std::make_shared<const std::vector<Frame>>(300, Frame{0.1f, 0.1f});
    StaticSoundData long_sound = short_sound;
    // About 1.09 s long, while the 40 rounds last under half a second: the long sounds are still
    // playing when their commands arrive.
    long_sound.frames = std::make_shared<const std::vector<Frame>>(48000, Frame{0.1f, 0.1f});
    long_sound.settings.loop_region = LoopRegion{};

    std::vector<SpatialTrackHandle> tracks;
    std::vector<SoundHandle> sounds;
    for (int i = 0; i < 8; ++i) {
        SpatialTrackSettings track_settings;
        track_settings.position = {static_cast<float>(i) - 4.0f, 0.0f, -2.0f};
        track_settings.listener = listener->id();
        track_settings.sends.push_back({send->id(), -3.0f});
        auto track = manager->add_spatial_sub_track(track_settings);
        // Even indices get the long sound and odd ones the short, so the commands below go to even
        // indices.
        sounds.push_back(*track->play(i % 2 ? short_sound : long_sound));
        tracks.push_back(std::move(*track));
    }
    sounds.push_back(*manager->play(long_sound));
    std::vector<std::uint8_t> wav = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                                     1, 0, 1, 0, 0x80, 0xbb, 0, 0, 0, 0x77, 1, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a'};
    const std::uint32_t data_bytes = 48000 * 2;
    for (int i = 0; i < 4; ++i) wav.push_back(static_cast<std::uint8_t>(data_bytes >> (8 * i)));
    wav.resize(wav.size() + data_bytes, 0x10);
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes + 96000 - 8 = 96036, written
    // low byte first.
    const std::uint32_t riff = static_cast<std::uint32_t>(wav.size() - 8);
    for (int i = 0; i < 4; ++i) wav[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    auto stream = open_stream(std::move(wav));
    ASSERT_TRUE(stream) << stream.error().to_string();
    auto stream_handle = *manager->play(std::move(*stream));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    Renderer& renderer = *output->renderer();
    std::vector<float> block(512 * 2);
    // The flag covers the renderer's two calls and nothing else; the block is allocated
    // beforehand.
    auto render_counted = [&] {
        counting = true;
        renderer.on_start_processing();
        renderer.process(block, 2);
        counting = false;
    };
    // Commands are issued between counted calls, so only the renderer's handling of them is
    // measured, not the cost of sending them.
    for (int round = 0; round < 40; ++round) {
        switch (round) {
            case 3: sounds[0].set_volume(-12.0f); break;
            case 5: tracks[2].set_position({9.0f, 0.0f, 0.0f}); break;
            case 7: sounds[2].pause(); break;
            case 9: sounds[2].resume(); break;
            case 11: gate.set_volume(-6.0f); break;
            case 13: send->reverb().set_feedback(0.8f, Tween::immediate()); break;
            case 15: stream_handle.stop(); break;
            case 17: sounds[4].stop(Tween::immediate()); break;
            case 19: listener->set({1.0f, 0.0f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)); break;
            case 21: output->change_sample_rate(44100); break;
            default: break;
        }
        render_counted();
    }
    EXPECT_EQ(heap_calls.load(), 0);
    // Stopped in round 15, which leaves 25 rounds for its fade to run out.
    EXPECT_EQ(stream_handle.state(), PlaybackState::Stopped);
    EXPECT_EQ(sounds[1].state(), PlaybackState::Stopped);  // the short ones ended on the way
}

}  // namespace
}  // namespace engine::audio
