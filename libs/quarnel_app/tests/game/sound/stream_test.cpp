// Streamed sounds: opening files as streams (and refusing what is not audio), the decoding thread's
// promotion, and the watch's spin-up, stuck-start and starvation reports, stepped through the
// frames of a playing stream.
#include "quarnel_app/game/sound/stream.hpp"

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "quarnel_app/game/sound/mixer.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_sound_stream_test_file {

namespace {

namespace st = quarnel_app::sound::stream;
using engine::audio::PlaybackState;
using Clock = st::StreamWatch::Clock;

// A 16-bit mono PCM WAV file of `frames` frames of a steady half-scale value.
std::vector<std::uint8_t> pcm_wav(std::uint32_t rate, std::uint32_t frames) {
    std::vector<std::uint8_t> b;
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    const std::uint32_t data = frames * 2;
    tag("RIFF"), put(36 + data, 4), tag("WAVE");
    tag("fmt "), put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    tag("data"), put(data, 4);
    for (std::uint32_t i = 0; i < frames; ++i) put(0x4000, 2);
    return b;
}

// Runs `f` on a fresh thread, whose promotion flag starts clear.
template <class F>
void on_fresh_thread(F f) {
    std::thread(f).join();
}

TEST(StreamOpen, NotAudioFailsWithTheContextAndPromotesNothing) {
    on_fresh_thread([] {
        auto opened = st::stream_from_bytes(std::vector<std::uint8_t>(64, 0x5a));
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().message(), "opening stream");
        EXPECT_FALSE(st::decode_thread_promoted());
    });
}

TEST(StreamOpen, OpeningReadsOnTheCallerWithoutPromotingItAndTheDecoderPromotesOnce) {
    engine::log::set_level(engine::log::Level::Debug);
    engine::log::clear_recent();
    on_fresh_thread([] {
        auto opened = st::stream_from_bytes(pcm_wav(48000, 4800));
        ASSERT_TRUE(opened) << opened.error().to_string();
        EXPECT_FALSE(st::decode_thread_promoted());
        auto output = std::make_unique<quarnel_app::sound::mixer::OfflineMixerOutput>(48000);
        auto out = output.get();
        auto mixer = quarnel_app::sound::mixer::Mixer::create(std::move(output));
        ASSERT_TRUE(mixer) << mixer.error().to_string();
        auto second = st::stream_from_bytes(pcm_wav(48000, 4800));
        ASSERT_TRUE(second);
        auto a = mixer->play_stream(std::move(*opened));
        auto b = mixer->play_stream(std::move(*second));
        ASSERT_TRUE(a && b);
        // The decoders read on the engine's threads while the render pulls their rings.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (a->position() == 0 && std::chrono::steady_clock::now() < until) {
            out->output()->render(256);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_GT(a->position(), 0);
        EXPECT_FALSE(st::decode_thread_promoted());
    });
    engine::log::set_level(engine::log::Level::Info);
    // One line for each decoding thread, never more: the engine decodes on few threads.
    const std::size_t lines = quarnel_fixtures::log_lines_with("audio: stream decode thread");
    EXPECT_GE(lines, 1u);
    EXPECT_LE(lines, 2u);
}

// One frame of a stream as the watch reads it.
struct Frame {
    PlaybackState state;
    double position;
    double dt;
};

// Feeds the frames at their real instants; answers the lines logged, in order.
std::vector<st::WatchLine> watch(st::StreamWatch& w, const std::vector<Frame>& frames) {
    std::vector<st::WatchLine> lines;
    Clock::time_point now{};
    for (const auto& f : frames) {
        now += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(f.dt));
        if (auto line = w.step(f.state, f.position, f.dt, now)) lines.push_back(*line);
    }
    return lines;
}

// `n` playing frames of `dt` seconds, the position moving by `rate` × dt each.
std::vector<Frame> playing(int n, double dt, double from, double rate) {
    std::vector<Frame> v;
    for (int i = 1; i <= n; ++i) v.push_back({PlaybackState::Playing, from + rate * dt * i, dt});
    return v;
}

std::vector<Frame> operator+(std::vector<Frame> a, const std::vector<Frame>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(StreamWatch, SpinUpIsReportedOnceTheStreamMoves) {
    st::StreamWatch w("zone music");
    const auto lines =
        watch(w, std::vector<Frame>{{PlaybackState::Playing, 0, 0.1}, {PlaybackState::Playing, 0, 0.25}} + playing(1, 0.1, 0, 1));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_FALSE(lines[0].warning);
    EXPECT_EQ(lines[0].text, "audio: zone music took 350 ms to start advancing after the watch first saw it — spin-up, not counted");
    EXPECT_EQ(w.phase, st::WatchPhase::Advancing);
}

TEST(StreamWatch, AStuckStartWarnsOncePerSpinUp) {
    st::StreamWatch w("glue music");
    std::vector<Frame> stuck;
    for (int i = 0; i < 40; ++i) stuck.push_back({PlaybackState::Playing, 0, 0.1});
    auto lines = watch(w, stuck);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].warning);
    EXPECT_EQ(lines[0].text, "audio: glue music has been audible 3.1 s with its position still at the start — not one sample of it "
                             "has been heard");
    // Paused and resumed: a new spin-up that may warn again.
    lines = watch(w, std::vector<Frame>{{PlaybackState::Paused, 0, 0.1}} + stuck);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(w.phase, st::WatchPhase::SpinUp);
}

TEST(StreamWatch, StarvationIsTheTimeTheWindowCountedButThePositionDidNotCover) {
    struct Case {
        double rate;  // position seconds per frame second
        bool warns;
        const char* text;
    };
    const Case cases[] = {
        {0.85, true, "audio: bed stream starved — ~150 ms of injected silence over a 1.00 s window (counted 1.00 s, position "
                     "advanced 0.85 s) — this is what a crackle sounds like"},
        {0.95, false, ""},
        {1.0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        st::StreamWatch w("bed");
        // Start, move once (spin-up), then one window of 16 frames of 1/16 s.
        auto lines = watch(w, std::vector<Frame>{{PlaybackState::Playing, 0, 0.0625}, {PlaybackState::Playing, 0.01, 0.0625}} +
                                  playing(16, 0.0625, 0.01, c.rate));
        ASSERT_EQ(lines.size(), c.warns ? 2u : 1u);
        if (c.warns) {
            EXPECT_TRUE(lines[1].warning);
            EXPECT_EQ(lines[1].text, c.text);
        }
        EXPECT_EQ(w.counted, 0);
    }
}

TEST(StreamWatch, ALoopWrapStartsANewSpinUpAndIsNoStarvation) {
    st::StreamWatch w("zone music");
    auto frames = std::vector<Frame>{{PlaybackState::Playing, 0, 0.1}} + playing(5, 0.1, 0, 1);
    frames.push_back({PlaybackState::Playing, 0.0, 0.1});  // wrapped to the start
    EXPECT_EQ(watch(w, frames).size(), 1u);
    EXPECT_EQ(w.phase, st::WatchPhase::SpinUp);
    const auto moved = watch(w, playing(1, 0.1, 0, 1));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_FALSE(moved[0].warning);
}

TEST(StreamWatch, OnlyPlayingOrStoppingStreamsAreWatched) {
    struct Case {
        PlaybackState state;
        st::WatchPhase phase;
    };
    const Case cases[] = {
        {PlaybackState::Playing, st::WatchPhase::SpinUp}, {PlaybackState::Stopping, st::WatchPhase::SpinUp},
        {PlaybackState::Paused, st::WatchPhase::Inactive}, {PlaybackState::Pausing, st::WatchPhase::Inactive},
        {PlaybackState::Stopped, st::WatchPhase::Inactive}, {PlaybackState::Resuming, st::WatchPhase::Inactive},
    };
    for (const auto& c : cases) {
        st::StreamWatch w("x");
        watch(w, {{c.state, 0, 0.1}});
        EXPECT_EQ(w.phase, c.phase) << static_cast<int>(c.state);
    }
}

}  // namespace
}  // namespace game_sound_stream_test_file
