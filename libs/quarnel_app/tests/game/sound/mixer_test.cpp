// The mixer rendered offline: its settings, the main track's chain (master, meter, limiter, taps, gate),
// spatial sub-tracks with panning, distance gain and the reverb send, the capacities, and the
// health poll's log lines and figures.
#include "quarnel_app/game/sound/mixer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/game/sound/math.hpp"
#include "quarnel_app/tests/game/sound/fake_device.hpp"
#include "quarnel_app/tests/game/sound/wav_reader.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"

namespace quarnel_app::sound::mixer {
namespace {

using engine::audio::Frame;
constexpr std::uint32_t RATE = 48000;
// The limiter holds audio back by 96 frames, 2 ms at 48 kHz, so whatever enters the main track is
// heard that much later.
constexpr std::size_t LOOK_AHEAD = 96;
// Past the 15 ms glide and the limiter's look-ahead, with a chunk to spare.
constexpr std::size_t SETTLE = 720 + LOOK_AHEAD + 128;

// Builds a sound whose frames all hold the same level, so any change in the rendered output comes
// from the mixer and not from the material. The gain travels as decibels; a gain of 0 becomes the
// −60 dB floor, which plays as silence.
engine::audio::StaticSoundData constant(Frame level, std::size_t frames, float gain = 1.0f) {
    engine::audio::StaticSoundData sound;
    sound.sample_rate = RATE;
    sound.frames = std::make_shared<const std::vector<Frame>>(frames, level);
    sound.settings.volume_db = math::db_from_gain(gain);
    return sound;
}

// A mixer over an offline output that moves only when a test renders. Mixer::create takes
// ownership of the output, so the raw backend pointer and the shared render handle are both picked
// up before the move. The backend pointer is for use only while the mixer lives.
struct Rig {
    std::shared_ptr<engine::audio::OfflineOutput> out;
    OfflineMixerOutput* backend = nullptr;
    std::optional<Mixer> mixer;
    Rig() {
        auto output = std::make_unique<OfflineMixerOutput>(RATE);
        backend = output.get();
        out = output->output();
        auto created = Mixer::create(std::move(output));
        EXPECT_TRUE(created.has_value()) << created.error().to_string();
        mixer.emplace(std::move(*created));
    }
    Mixer& operator*() { return *mixer; }
    Mixer* operator->() { return &*mixer; }
    std::vector<Frame> render(std::size_t frames) { return out->render(frames); }
    // Renders 944 frames and returns the last one, by which time a volume glide has ended and its
    // result has come through the limiter's delay. Each call also uses up 944 frames of the
    // playing sound, so sounds must be long enough for all the calls a test makes.
    Frame settled() { return render(SETTLE).back(); }
};

TEST(SoundMixer, OutputSettingsFromTheStoredValueAndTheEnvironment) {
    struct Case {
        std::optional<std::string> text;
        std::uint32_t mix_ahead, io_buffer;
    };
    // One text feeds two parsers with different rules. Mix-ahead accepts any finite number,
    // \"1e3\" included, and clamps it to 10–1000; text that is no finite number gives 100. The IO
    // buffer wants a positive whole number and otherwise falls back to 512, so \"0\" yields 10 and
    // 512. Both ignore surrounding spaces and a leading plus.
    const Case cases[] = {
        {"5", 10, 5},        {"2000", 1000, 2000}, {"99.6", 100, 512}, {"NaN", 100, 512}, {std::nullopt, 100, 512},
        {" 256 ", 256, 256}, {"0", 10, 512},       {"abc", 100, 512},  {"-3", 10, 512},   {"inf", 100, 512},
        {"+40", 40, 40},     {"", 100, 512},       {"12x", 100, 512},  {"1e3", 1000, 512},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mix_ahead_ms_from(c.text), c.mix_ahead) << c.text.value_or("(none)");
        EXPECT_EQ(io_buffer_frames_from(c.text), c.io_buffer) << c.text.value_or("(none)");
    }
}

TEST(SoundMixer, BufferSettingsComeFromTheStoredSettingsAndTheEnvironment) {
    quarnel_app_test::TempDir home;
    {
        // An empty temporary home keeps the settings of the machine running the test out of the
        // result, so these are the defaults.
        engine::env::ScopedEnv env({{"QUARNEL_HOME", home.str()}});
        const BufferSettings none = read_buffer_settings();
        EXPECT_EQ(none.io_buffer_frames, 512u);
        EXPECT_EQ(none.mix_ahead_ms, 100u);
    }
    {
        std::FILE* f = std::fopen((home.path() / "config.toml").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // The stored value and the variable differ on purpose, to show which setting each one
        // drives: 2000 reaches mix-ahead, clamped to 1000, while the IO buffer takes 256 from the
        // environment.
        std::fputs("[cvars]\nSoundBufferSize = \"2000\"\n", f);
        std::fclose(f);
        engine::env::ScopedEnv env({{"QUARNEL_HOME", home.str()}, {"QUARNEL_IO_BUFFER", " 256"}});
        const BufferSettings set = read_buffer_settings();
        EXPECT_EQ(set.io_buffer_frames, 256u);
        EXPECT_EQ(set.mix_ahead_ms, 1000u);
    }
}

TEST(SoundMixer, OpensOverTheDefaultDeviceOrSaysWhyNot) {
    quarnel_app_test::TempDir home;
    engine::env::ScopedEnv env({{"QUARNEL_HOME", home.str()}, {"QUARNEL_IO_BUFFER", "256"}});
    auto host = std::make_shared<output::device::fake::FakeHost>();
    // Without a default device, open must return an error that names the failing step. The same
    // host then gets a device, and the second open succeeds.
    host->set_default(std::nullopt);
    auto none = Mixer::open(host);
    ASSERT_FALSE(none.has_value());
    EXPECT_TRUE(none.error().to_string().starts_with("audio device init: ")) << none.error().to_string();

    host->set_default(output::device::fake::DeviceSetup{});
    auto mixer = Mixer::open(host);
    ASSERT_TRUE(mixer.has_value()) << mixer.error().to_string();
    EXPECT_EQ(mixer->device_rate(), 48000u);
    // The log is cleared after the open, so the line found below can only come from the health
    // poll, which is where output events are logged.
    engine::log::clear_recent();
    (void)mixer->poll_health();
    bool opened = false;
    for (const std::string& line : engine::log::recent()) {
        // The duration is derived from the buffer and the rate: 256 / 48000 s is about 5.3 ms.
        // Mix-ahead is the default 100 because the temporary home stores no setting.
        opened |= line.find("audio: Fake Speakers — 48000 Hz, IO buffer 256 frames (~5.3 ms), mix-ahead 100 ms") != std::string::npos;
    }
    EXPECT_TRUE(opened);
}

TEST(SoundMixer, MainTrackPlaysAtTheMasterGainOneLookAheadLate) {
    struct Case {
        float master;
        float level;
    };
    // A master of 0.001 sits on the −60 dB floor and must be true silence: a plain multiplication
    // would leave 0.25 · 0.001 = 0.00025, far above the 1e-6 tolerance. Zero and negative masters
    // end there as well.
    for (const Case c : {Case{1.0f, 0.25f}, Case{0.5f, 0.125f}, Case{0.001f, 0.0f}, Case{0.0f, 0.0f}, Case{-1.0f, 0.0f}}) {
        SCOPED_TRACE(c.master);
        Rig rig;
        ASSERT_TRUE(rig->play_2d(constant({0.25f, -0.25f}, RATE * 2)).has_value());
        // One frame more than the look-ahead shows the delay exactly: index 95 is still silent and
        // index 96 carries the first frame of the sound.
        const std::vector<Frame> start = rig.render(LOOK_AHEAD + 1);
        EXPECT_EQ(start[LOOK_AHEAD - 1], Frame{});  // still in the limiter's delay line
        EXPECT_NEAR(start[LOOK_AHEAD].left, 0.25f, 1e-6);
        rig->set_master(c.master);
        const Frame f = rig.settled();
        EXPECT_NEAR(f.left, c.level, 1e-6);
        EXPECT_NEAR(f.right, -c.level, 1e-6);
    }
}

TEST(SoundMixer, VolumeChangesGlideOverFifteenMillisecondsAndKeepTheLatestTarget) {
    Rig rig;
    ASSERT_TRUE(rig->play_2d(constant({0.5f, 0.5f}, RATE * 2)).has_value());
    rig.render(SETTLE);
    rig->set_master(0.1f);
    rig->set_master(0.5f);  // before the render side looked: only this one counts
    const std::vector<Frame> glide = rig.render(SETTLE);
    // The glide starts once the delayed frames reach the output and takes 720 frames.
    std::size_t first_lower = glide.size();
    // The search finds where the glide becomes audible instead of assuming a fixed frame, so the
    // checks below count from its real start.
    for (std::size_t i = 0; i < glide.size(); ++i) {
        if (glide[i].left < 0.5f - 1e-6f) {
            first_lower = i;
            break;
        }
    }
    ASSERT_LT(first_lower, glide.size());
    // The level may only fall. A rise would mean a step or an overshoot on the way to the new
    // gain.
    for (std::size_t i = first_lower + 1; i < glide.size(); ++i) ASSERT_LE(glide[i].left, glide[i - 1].left + 1e-7f) << i;
    EXPECT_GT(glide[first_lower + 360].left, 0.25f + 1e-3f);  // halfway down, not there yet
    // The glide lasts 720 frames, 15 ms at 48 kHz, so ten frames later it must rest at 0.5 · 0.5 =
    // 0.25. Had the replaced target of 0.1 counted, the level would have headed for 0.05.
    EXPECT_NEAR(glide[first_lower + 730].left, 0.25f, 1e-6);
    EXPECT_NEAR(glide.back().left, 0.25f, 1e-6);
}

TEST(SoundMixer, OutputGateSilencesAndReopens) {
    Rig rig;
    ASSERT_TRUE(rig->play_2d(constant({0.3f, 0.3f}, RATE * 2)).has_value());
    rig->set_output_gate(false);
    // The comparison is exact: a closed gate gives true zeros, not merely a very low level. The
    // sound keeps running behind it and is heard again when the gate opens.
    EXPECT_EQ(rig.settled(), Frame{});
    rig->set_output_gate(true);
    EXPECT_NEAR(rig.settled().left, 0.3f, 1e-6);
}

TEST(SoundMixer, LimiterAndMeterSitOnTheMainTrack) {
    Rig rig;
    // Two sounds at 0.8 add up to 1.6, over the limiter's ceiling of 0.99. They last four seconds
    // because the test renders 97,008 frames in all, slightly more than two seconds hold.
    ASSERT_TRUE(rig->play_2d(constant({0.8f, 0.8f}, RATE * 4)).has_value());
    ASSERT_TRUE(rig->play_2d(constant({0.8f, 0.8f}, RATE * 4)).has_value());
    EXPECT_NEAR(rig.settled().left, 0.99f, 1e-5);
    meter::MixStatsSnapshot s = rig->stats().drain();
    EXPECT_NEAR(s.peak, 1.6f, 1e-5);  // measured ahead of the limiter
    EXPECT_GT(s.over, 0u);
    // The smallest gain the limiter applied is what brings the sum down to its ceiling: 0.99 / 1.6
    // = 0.61875.
    EXPECT_NEAR(s.min_gain, 0.99f / 1.6f, 1e-5);

    rig->set_limiter(false);
    EXPECT_FALSE(rig->limiter_on());
    rig.render(RATE * 2);  // the earlier reduction releases
    EXPECT_NEAR(rig.render(64).back().left, 1.6f, 1e-4);
}

// The probe folder brings "pre.wav" ahead of the limiter and "post.wav" after it, QUARNEL_MIX_TAP
// its own file after the limiter; neither asked for, the track records nothing.
TEST(SoundMixer, TapsSitAroundTheLimiterOnlyWhenAskedFor) {
    struct Case {
        bool probe;
        bool mix_tap;
        std::set<std::string> files;
    };
    const Case cases[] = {
        {false, false, {}},
        {true, false, {"pre.wav", "post.wav"}},
        {false, true, {"mix.wav"}},
        {true, true, {"pre.wav", "post.wav", "mix.wav"}},
    };
    constexpr std::size_t FRAMES = RATE / 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "probe " << c.probe << ", mix tap " << c.mix_tap);
        quarnel_app_test::TempDir dir;
        std::vector<std::pair<std::string, std::string>> vars;
        if (c.mix_tap) vars.emplace_back("QUARNEL_MIX_TAP", (dir.path() / "mix.wav").string());
        // The variable has to be set before the mixer is created, because the taps are put on the
        // main track while it is being built.
        engine::env::ScopedEnv env(vars);
        auto output = std::make_unique<OfflineMixerOutput>(RATE);
        auto out = output->output();
        auto created = Mixer::create(std::move(output), c.probe ? std::optional(dir.path()) : std::nullopt);
        ASSERT_TRUE(created.has_value()) << created.error().to_string();
        EXPECT_EQ(created->pre_tap_frames() != nullptr, c.probe);
        // A level of 2.0 forces the limiter to work, so a recording made before it cannot be
        // mistaken for one made after it.
        ASSERT_TRUE(created->play_2d(constant({2.0f, -2.0f}, RATE)).has_value());
        const std::vector<Frame> heard = out->render(FRAMES);
        EXPECT_NEAR(heard.back().left, 0.99f, 1e-5);
        if (c.probe) {
            EXPECT_EQ(created->pre_tap_frames()->load(), FRAMES);
        }

        std::set<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) files.insert(entry.path().filename().string());
        EXPECT_EQ(files, c.files);
        for (const std::string& name : files) {
            SCOPED_TRACE(name);
            // The files are written by a thread of their own and may lag behind the render, hence
            // the wait for the full 4800 frames.
            const std::vector<Frame> got = quarnel_app_test::wait_for_frames(dir.path() / name, FRAMES).frames();
            if (name == "pre.wav") {
                ASSERT_EQ(got.size(), FRAMES);
                // Ahead of the limiter there is neither gain reduction nor delay, so even the
                // first frame is the raw 2.0 / −2.0.
                EXPECT_TRUE(std::ranges::all_of(got, [](Frame f) { return f.left == 2.0f && f.right == -2.0f; }));
            } else {
                // After the limiter the recording equals the output bit for bit in value,
                // including the silent look-ahead at its start.
                EXPECT_EQ(got, heard);
            }
        }
    }
}

TEST(SoundMixer, NonFiniteSamplesAreCountedAndNeverReachTheOutput) {
    Rig rig;
    std::vector<Frame> frames(RATE, Frame{0.2f, 0.2f});
    // Ten bad frames amid good ones, so the render shows both how they are handled and whether the
    // sound recovers afterwards.
    for (std::size_t i = 1000; i < 1010; ++i) frames[i] = Frame{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    engine::audio::StaticSoundData sound = constant({}, 0);
    sound.frames = std::make_shared<const std::vector<Frame>>(std::move(frames));
    ASSERT_TRUE(rig->play_2d(sound).has_value());
    // The wet copy, with the send raised to 0 dB, takes the bad samples into the reverb as well. A
    // reverb feeds its output back into itself, so one NaN kept there would never die away.
    ASSERT_TRUE(rig->play_3d(sound, {0, 0, -5}, true).has_value());
    rig->reverb_send().set_volume(0.0f);
    const std::vector<Frame> out = rig.render(RATE / 2);
    for (const Frame& f : out) {
        ASSERT_TRUE(std::isfinite(f.left) && std::isfinite(f.right));
        ASSERT_LE(std::fabs(f.left), 0.99f + 1e-6f);
    }
    EXPECT_GT(rig->stats().drain().nan, 0u);
    // The sound carries on after the bad stretch: nothing downstream kept the non-finite values.
    for (std::size_t i = 1010 + LOOK_AHEAD + 128; i < out.size(); ++i) ASSERT_GT(out[i].left, 0.15f) << i;
}

// Listener at the origin looking along −Z: +X is to its right.
TEST(SoundMixer, SpatialSoundsPanTowardsTheirSideOfTheListener) {
    struct Case {
        glm::vec3 position;
        int side;  // −1 louder left, 0 centred, +1 louder right
    };
    const Case cases[] = {{{10, 0, 0}, 1}, {{-10, 0, 0}, -1}, {{0, 0, -10}, 0}, {{3, 0, -10}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.position.x << " " << c.position.z);
        Rig rig;
        ASSERT_TRUE(rig->play_3d(constant({0.2f, 0.2f}, RATE * 2), c.position, false).has_value());
        const Frame f = rig.settled();
        // The sum proves that something is audible; otherwise a silent output would pass the
        // centred case.
        EXPECT_GT(f.left + f.right, 0.1f);
        if (c.side == 0) {
            EXPECT_NEAR(f.left, f.right, 1e-6);
        } else if (c.side > 0) {
            EXPECT_GT(f.right, f.left + 0.01f);
        } else {
            EXPECT_GT(f.left, f.right + 0.01f);
        }
    }
    // Turning the listener round, or moving the track, swaps the sides.
    Rig rig;
    // The result is kept because its track handle is needed to move the sound later.
    auto played = rig->play_3d(constant({0.2f, 0.2f}, RATE * 2), {10, 0, 0}, false);
    ASSERT_TRUE(played.has_value());
    const Frame right = rig.settled();
    // Half a turn about the Y axis makes the listener face +Z with −X to the right, so the source
    // at +10 is now on the left and the channels trade places.
    rig->set_listener(glm::vec3(0.0f), glm::angleAxis(std::numbers::pi_v<float>, glm::vec3(0, 1, 0)));
    const Frame turned = rig.settled();
    EXPECT_NEAR(turned.left, right.right, 1e-5);
    EXPECT_NEAR(turned.right, right.left, 1e-5);
    set_track_position(played->track, {-10, 0, 0});
    // The listener is still turned round, so moving the track to −10 puts it on the right again,
    // and the levels match the first measurement, not the second.
    const Frame moved = rig.settled();
    EXPECT_NEAR(moved.left, right.left, 1e-5);
    EXPECT_NEAR(moved.right, right.right, 1e-5);
}

TEST(SoundMixer, DistanceGainScalesSpatialSounds) {
    struct Case {
        float distance, min_distance, cutoff;
        float gain;
    };
    // Each row is silent, fading, rolled off or untouched. For 40 with min 10 the gain is 10 / (10
    // + 4 · 30) = 1/13, and the cutoff of 0 adds no fade.
    const Case cases[] = {{90, 0, 100, 1.0f}, {95, 0, 100, 0.5f}, {100, 0, 100, 0.0f}, {20, 10, 0, 0.2f}, {40, 10, 0, 1.0f / 13.0f}};
    // The reference plays at full gain from 50 units straight ahead. The cases lie on the same
    // axis, so panning is the same and only the gain can tell them apart.
    Rig reference;
    ASSERT_TRUE(reference->play_3d(constant({0.4f, 0.4f}, RATE * 2), {0, 0, -50}, false).has_value());
    const Frame full = reference.settled();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        const float gain = math::distance_gain(c.distance, c.min_distance, c.cutoff);
        EXPECT_NEAR(gain, c.gain, 1e-5);
        Rig rig;
        // The engine applies no attenuation of its own: only the caller's gain changes the level.
        ASSERT_TRUE(rig->play_3d(constant({0.4f, 0.4f}, RATE * 2, gain), {0, 0, -c.distance}, false).has_value());
        const Frame f = rig.settled();
        EXPECT_NEAR(f.left, full.left * c.gain, 1e-5);
        EXPECT_NEAR(f.right, full.right * c.gain, 1e-5);
    }
}

TEST(SoundMixer, WetSoundsAlsoReachTheReverbOnceItsSendIsRaised) {
    auto tail_energy = [](bool wet, bool raised) {
        Rig rig;
        // The send must jump to 0 dB at once: the sound lasts 480 frames, 10 ms, and would be over
        // before a 15 ms glide had finished.
        if (raised) rig->reverb_send().set_volume(0.0f, engine::audio::Tween::immediate());
        EXPECT_TRUE(rig->play_3d(constant({0.5f, 0.5f}, 480), {0, 0, -5}, wet).has_value());
        const std::vector<Frame> out = rig.render(RATE / 2);
        double energy = 0;
        // Counting starts at frame 704, after the direct sound has passed through the look-ahead
        // with a chunk to spare. Whatever energy remains is the reverb's tail, which is why the
        // dry and unraised cases can demand exactly zero.
        for (std::size_t i = 480 + LOOK_AHEAD + 128; i < out.size(); ++i) energy += out[i].left * out[i].left + out[i].right * out[i].right;
        return energy;
    };
    EXPECT_EQ(tail_energy(false, true), 0.0);
    EXPECT_EQ(tail_energy(true, false), 0.0);  // the send starts silent
    EXPECT_GT(tail_energy(true, true), 1e-3);
}

TEST(SoundMixer, PlaysBeyondTheCapacitiesAreRefused) {
    Rig rig;
    const engine::audio::StaticSoundData sound = constant({0.001f, 0.001f}, RATE * 4);
    std::vector<Spatial> spatial;
    for (std::size_t i = 0; i < SPATIAL_VOICE_CAPACITY; ++i) {
        // Wet and dry plays alternate to show that both kinds draw on the same ceiling. The
        // handles are held in the vector until the end, so no track is given up before the
        // refusal.
        auto played = rig->play_3d(sound, {0, 0, -1}, i % 2 == 0);
        ASSERT_TRUE(played.has_value()) << i << ": " << played.error().to_string();
        spatial.push_back(std::move(*played));
    }
    auto refused = rig->play_3d(sound, {0, 0, -1}, false);
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().to_string().starts_with("spatial track alloc (512-voice ceiling): ")) << refused.error().to_string();
    EXPECT_EQ(rig->poll_health().spatial_refused, 1u);

    // The main track still takes its full number of sounds after the spatial tracks have run out,
    // so the two limits are independent. Nothing is rendered here, so no sound can finish and free
    // its place.
    for (std::size_t i = 0; i < engine::audio::MAIN_SOUND_CAPACITY; ++i) ASSERT_TRUE(rig->play_2d(sound).has_value()) << i;
    auto full = rig->play_2d(sound);
    ASSERT_FALSE(full.has_value());
    EXPECT_TRUE(full.error().to_string().starts_with("play 2d: ")) << full.error().to_string();
}

TEST(SoundMixer, HealthPollLogsEventsInOrderAndMergesFigures) {
    Rig rig;
    auto event = [](OutputEvent::Kind kind, std::string text) {
        OutputEvent e;
        e.kind = kind;
        e.text = std::move(text);
        return e;
    };
    auto figures = [](std::optional<double> lead, std::optional<double> fill, std::uint64_t cycles, double io, double gap,
                      std::uint64_t underruns, double silence, double render, std::uint64_t blocks, double buffer, double block) {
        OutputReport f;
        f.min_lead_ms = lead;
        f.min_fill_ms = fill;
        f.io_cycles = cycles;
        f.max_io_ms = io;
        f.max_gap_ms = gap;
        f.underruns = underruns;
        f.underrun_ms = silence;
        f.max_render_ms = render;
        f.render_blocks = blocks;
        f.buffer_ms = buffer;
        f.block_ms = block;
        return f;
    };
    OutputPoll first;
    OutputEvent opened = event(OutputEvent::Kind::Opened, "Speakers");
    opened.sample_rate = 44100;
    opened.buffer_frames = 512;
    opened.mix_ahead_ms = 100;
    opened.device_latency_frames = 1024;
    first.report = figures(8.0, std::nullopt, 10, 0.5, 12, 2, 3, 1.5, 4, 11.6, 2.9);
    // The four event kinds are spread over two polls, so the log check covers the order within a
    // poll as well as across polls.
    first.report.events = {opened, event(OutputEvent::Kind::Dropped, "device changed")};
    first.sample_rate = 44100;
    first.reopens = 1;
    OutputPoll second;
    second.report = figures(9.0, 4.0, 5, 0.2, 20, 1, 1, 0.29, 2, 10.0, 2.9);
    second.report.events = {event(OutputEvent::Kind::Refused, "no device"), event(OutputEvent::Kind::Gone, "dead")};
    // Reopens arrive as a running total, so 1 followed by 3 is reported as 3. Underruns arrive per
    // report and are added up: 2 + 1 = 3.
    second.reopens = 3;
    rig.backend->queue(first);
    // Each poll_health call takes one queued entry, so the two summaries below can be checked
    // separately.
    rig.backend->queue(second);

    engine::log::clear_recent();
    const HealthSummary a = rig->poll_health();
    EXPECT_EQ(rig->device_rate(), 44100u);
    // Load is the longest render time over the length of a block: 1.5 / 2.9 is about 0.52, and in
    // the second report 0.29 / 2.9 = 0.1. The peak keeps the higher of the two.
    EXPECT_NEAR(a.load_now, 1.5 / 2.9, 1e-6);
    const HealthSummary b = rig->poll_health();
    EXPECT_EQ(b.underruns_total, 3u);
    EXPECT_EQ(b.reopens_total, 3u);
    EXPECT_NEAR(b.load_now, 0.1f, 1e-6);
    EXPECT_NEAR(b.load_peak, 1.5 / 2.9, 1e-6);

    std::vector<std::string> lines;
    for (const std::string& line : engine::log::recent()) {
        // The text up to the first \"s \" is the time stamp, which changes from run to run, so it
        // is cut off before comparing.
        if (const auto at = line.find("audio: "); at != std::string::npos) lines.push_back(line.substr(line.find("s ") + 2));
    }
    const std::vector<std::string> want = {
        "INFO  quarnel_app::game::sound::mixer: audio: Speakers — 44100 Hz, IO buffer 512 frames (~11.6 ms), mix-ahead "
        "100 ms, device latency ~23.2 ms",
        "WARN  quarnel_app::game::sound::mixer: audio: output stream dropped — device changed; reopening",
        "WARN  quarnel_app::game::sound::mixer: audio: output device refused — no device; retrying",
        "ERROR quarnel_app::game::sound::mixer: audio: output is gone for good — dead",
    };
    EXPECT_EQ(lines, want);

    const CycleStats c = rig->take_cycle_stats();
    // Merging depends on the figure: leads and fills keep the minimum, durations and gaps the
    // maximum, and cycles, underruns and silence are summed. A missing fill is skipped, so 4.0
    // stands alone, and buffer_ms is the latest value, 10.0, not the larger 11.6.
    EXPECT_EQ(c.min_lead_ms, 8.0);
    EXPECT_EQ(c.min_fill_ms, 4.0);
    EXPECT_EQ(c.io_cycles, 15u);
    EXPECT_EQ(c.max_io_ms, 0.5);
    EXPECT_EQ(c.max_gap_ms, 20);
    EXPECT_EQ(c.underruns, 3u);
    EXPECT_EQ(c.underrun_ms, 4);
    EXPECT_EQ(c.max_render_ms, 1.5);
    EXPECT_EQ(c.buffer_ms, 10.0);
    // Taking the cycle figures resets them, so each caller sees only what has built up since the
    // last take.
    EXPECT_EQ(rig->take_cycle_stats().io_cycles, 0u);
    EXPECT_EQ(rig->poll_health().load_now, b.load_now);  // a poll without render blocks leaves it
    // The load peak is kept apart from the cycle figures: it survived their reset and is cleared
    // only by its own take, after which it reads 0.
    EXPECT_NEAR(rig->take_load_peak(), 1.5 / 2.9, 1e-6);
    EXPECT_EQ(rig->take_load_peak(), 0.0f);
}

}  // namespace
}  // namespace quarnel_app::sound::mixer
