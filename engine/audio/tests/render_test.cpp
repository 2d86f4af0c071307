// Offline renders of the engine (the renderer driven directly, no device) against expected samples:
// levels in dB, sub-track panning, tweens, the reverb send, effect chains, playback settings and the
// capacity limits.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/audio/audio.hpp"
#include "engine/audio/offline_backend.hpp"

namespace engine::audio {
namespace {

// 48 frames are one millisecond; the frame numbers expected below rest on this rate.
constexpr std::uint32_t RATE = 48000;

// Every frame is the same on both sides, so the output depends on levels and panning alone,
// wherever in the sound the renderer reads.
StaticSoundData constant(float value, std::size_t frames, std::uint32_t rate = RATE) {
    StaticSoundData s;
    s.sample_rate = rate;
    s.frames = std::make_shared<const std::vector<Frame>>(frames, Frame{value, value});
    return s;
}

// Frame i holds i / 1000, so an output value tells which source frame was read: 0.096 means frame
// 96, and 0.0005 a point halfway between frames 0 and 1.
StaticSoundData ramp(std::size_t frames, std::uint32_t rate = RATE) {
    std::vector<Frame> v(frames);
    for (std::size_t i = 0; i < frames; ++i) v[i] = {static_cast<float>(i) / 1000.0f, static_cast<float>(i) / 1000.0f};
    StaticSoundData s;
    s.sample_rate = rate;
    s.frames = std::make_shared<const std::vector<Frame>>(std::move(v));
    return s;
}

// Members are destroyed in reverse order, so the manager goes first, while the output is still
// held here.
struct Rig {
    std::shared_ptr<OfflineOutput> out;
    AudioManager manager;
};

// The output is fetched before the backend is moved away. A failure throws because the ASSERT
// macros need a function that returns void.
Rig make_rig(AudioManagerSettings settings = {}) {
    auto backend = std::make_unique<OfflineBackend>(RATE);
    auto out = backend->output();
    auto manager = AudioManager::create(std::move(settings), std::move(backend));
    if (!manager) throw std::runtime_error(manager.error().to_string());
    return Rig{out, std::move(*manager)};
}

// Records what it is given and doubles the block.
struct Doubler final : Effect {
    std::uint32_t init_rate = 0;
    std::uint32_t changed_rate = 0;
    // Grows over all blocks, so its size is the number of frames processed so far.
    std::vector<Frame> seen;
    void init(std::uint32_t rate) override { init_rate = rate; }
    void on_change_sample_rate(std::uint32_t rate) override { changed_rate = rate; }
    void process(std::span<Frame> frames, double) override {
        for (Frame& f : frames) {
            // Stored before the doubling: seen holds the chain's signal as it arrived.
            seen.push_back(f);
            f.left *= 2.0f;
            f.right *= 2.0f;
        }
    }
};

// Ignores its input and writes both kinds of non-finite value, NaN on the left and infinity on the
// right.
struct Poison final : Effect {
    void process(std::span<Frame> frames, double) override {
        for (Frame& f : frames) f = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    }
};

TEST(AudioLevels, DecibelConversions) {
    struct Case {
        float db;
        float amplitude;
    };
    // Amplitude is 10^(dB / 20), so -20 dB gives 0.1. At -60 dB the formula would give 0.001, but
    // the scale is cut to true zero there; -59.9 dB checks that the cut does not come early. NaN
    // counts as silence.
    for (const Case c : {Case{0.0f, 1.0f}, Case{-6.0206f, 0.5f}, Case{-20.0f, 0.1f}, Case{-59.9f, 0.0010116f},
                         Case{-60.0f, 0.0f}, Case{-90.0f, 0.0f}, Case{std::numeric_limits<float>::quiet_NaN(), 0.0f}})
        EXPECT_NEAR(db_to_amplitude(c.db), c.amplitude, 1e-5f) << c.db;
    struct Back {
        float gain;
        float db;
    };
    // The way back has a floor: 0.001 is exactly -60 dB, and zero, negative gains and NaN, which
    // have no usable logarithm, land there too.
    for (const Back c : {Back{1.0f, 0.0f}, Back{0.5f, -6.0206f}, Back{0.001f, -60.0f}, Back{0.0f, -60.0f},
                         Back{-1.0f, -60.0f}, Back{std::numeric_limits<float>::quiet_NaN(), -60.0f}})
        EXPECT_NEAR(amplitude_to_db(c.gain), c.db, 1e-3f) << c.gain;
}

// The same level set at each of the places a level lives: the sound, the main track, a volume
// control in the chain.
TEST(AudioLevels, ToneLevelFollowsDecibelsAndSilenceAtMinus60) {
    enum class Where { Sound, MainTrack, Control };
    struct Case {
        Where where;
        float db;
        float expected;
    };
    // The tone is 0.5, so -6.0206 dB halves it to 0.25 and -20 dB leaves 0.05. Levels at or below
    // -60 dB must be silent at each place.
    const Case cases[] = {
        {Where::Sound, 0.0f, 0.5f},       {Where::Sound, -6.0206f, 0.25f},   {Where::Sound, -60.0f, 0.0f},
        {Where::MainTrack, -20.0f, 0.05f}, {Where::MainTrack, -60.0f, 0.0f}, {Where::Control, -6.0206f, 0.25f},
        {Where::Control, -60.0f, 0.0f},    {Where::Sound, -75.0f, 0.0f},
    };
    for (const Case& c : cases) {
        AudioManagerSettings settings;
        if (c.where == Where::MainTrack) settings.main_track.volume_db = c.db;
        // The handle is dropped on purpose: the control stays in the chain at the level it was
        // given.
        if (c.where == Where::Control) (void)settings.main_track.add_volume_control(c.db);
        Rig rig = make_rig(std::move(settings));
        auto tone = constant(0.5f, 4800);
        if (c.where == Where::Sound) tone.settings.volume_db = c.db;
        ASSERT_TRUE(rig.manager.play(tone));
        // 300 frames need more than two blocks of 128, so a level that held only in the first
        // block would fail.
        const auto out = rig.out->render(300);
        for (const Frame& f : out) {
            ASSERT_NEAR(f.left, c.expected, 1e-5f) << static_cast<int>(c.where) << " " << c.db;
            ASSERT_NEAR(f.right, c.expected, 1e-5f);
        }
    }
}

// Panning takes up to three quarters off the far ear and leaves the near one whole. Fully to the
// right, the left ear gets 0.5 * (1 - 0.75) = 0.125. At (3, 0, -4) the distance is 5 and the
// sideways share 3 / 5 = 0.6, so the left gets 0.5 * (1 - 0.6 * 0.75) = 0.275.
TEST(AudioSpatial, SubTrackPansAtThreeQuartersWithoutDistanceAttenuation) {
    const glm::quat identity(1.0f, 0.0f, 0.0f, 0.0f);
    // A quarter turn about +y takes the forward direction from -z to -x, and the listener's right
    // from +x to -z. That is why the last two cases swap their axes.
    const glm::quat facing_minus_x = glm::angleAxis(std::numbers::pi_v<float> / 2.0f, glm::vec3(0.0f, 1.0f, 0.0f));
    struct Case {
        const char* name;
        glm::quat rotation;
        glm::vec3 position;
        float left;
        float right;
    };
    // Far right repeats the first case at a thousand times the distance and expects the same
    // numbers. At the ear the offset is zero and has no direction; the sound must come out
    // centred, not as NaN.
    const Case cases[] = {
        {"right", identity, {5.0f, 0.0f, 0.0f}, 0.125f, 0.5f},
        {"far right", identity, {5000.0f, 0.0f, 0.0f}, 0.125f, 0.5f},
        {"left", identity, {-5.0f, 0.0f, 0.0f}, 0.5f, 0.125f},
        {"ahead", identity, {0.0f, 0.0f, -5.0f}, 0.5f, 0.5f},
        {"behind", identity, {0.0f, 0.0f, 5.0f}, 0.5f, 0.5f},
        {"at the ear", identity, {0.0f, 0.0f, 0.0f}, 0.5f, 0.5f},
        {"half right", identity, {3.0f, 0.0f, -4.0f}, 0.5f * (1.0f - 0.6f * 0.75f), 0.5f},
        {"turned: ahead", facing_minus_x, {-5.0f, 0.0f, 0.0f}, 0.5f, 0.5f},
        {"turned: right", facing_minus_x, {0.0f, 0.0f, -5.0f}, 0.125f, 0.5f},
    };
    for (const Case& c : cases) {
        Rig rig = make_rig();
        auto listener = rig.manager.add_listener(glm::vec3(0.0f), c.rotation);
        ASSERT_TRUE(listener);
        SpatialTrackSettings settings;
        settings.position = c.position;
        settings.listener = listener->id();
        auto track = rig.manager.add_spatial_sub_track(settings);
        ASSERT_TRUE(track);
        ASSERT_TRUE(track->play(constant(0.5f, 4800)));
        const auto out = rig.out->render(256);
        // Frame 200 lies beyond the first block of 128, where the panning has to hold as well.
        EXPECT_NEAR(out[200].left, c.left, 1e-5f) << c.name;
        EXPECT_NEAR(out[200].right, c.right, 1e-5f) << c.name;
    }
}

TEST(AudioSpatial, MovingTheTrackOrTheListenerTakesEffectAtOnce) {
    Rig rig = make_rig();
    auto listener = rig.manager.add_listener(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    SpatialTrackSettings settings;
    settings.position = {5.0f, 0.0f, 0.0f};
    // The settings name no listener, yet 0.125 on the left needs one: the default has to resolve
    // to the listener added above.
    auto track = rig.manager.add_spatial_sub_track(settings);
    ASSERT_TRUE(track->play(constant(0.5f, 48000)));
    EXPECT_NEAR(rig.out->render(128)[0].left, 0.125f, 1e-5f);
    track->set_position({-5.0f, 0.0f, 0.0f});
    track->set_position({0.0f, 0.0f, -5.0f});  // only the latest counts
    // Reading frame 0 shows that a move is complete at the start of the next render; it does not
    // glide as a volume does.
    auto f = rig.out->render(128)[0];
    EXPECT_NEAR(f.left, 0.5f, 1e-5f);
    EXPECT_NEAR(f.right, 0.5f, 1e-5f);
    listener->set({10.0f, 0.0f, -5.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));  // the sound is now to the left
    f = rig.out->render(128)[0];
    EXPECT_NEAR(f.left, 0.5f, 1e-5f);
    EXPECT_NEAR(f.right, 0.125f, 1e-5f);
}

// The glide runs in decibels and takes its first step on the first frame: 6.0206 dB over 720
// frames is about 0.0084 dB a frame, so frame 0 is already just below 0.5. Frame 359 ends step 360
// of 720, at -3.0103 dB, which is about 0.354.
TEST(AudioTweens, VolumeGlidesToItsTargetIn15Milliseconds) {
    Rig rig = make_rig();
    auto handle = rig.manager.play(constant(0.5f, 48000));
    ASSERT_TRUE(handle);
    (void)rig.out->render(128);
    handle->set_volume(-6.0206f);
    const auto out = rig.out->render(1000);
    EXPECT_LT(out[0].left, 0.5f);
    EXPECT_GT(out[0].left, 0.49f);
    EXPECT_NEAR(out[359].left, 0.5f * db_to_amplitude(-3.0103f), 1e-3f);  // linear in dB
    EXPECT_GT(out[718].left, 0.25f);
    EXPECT_NEAR(out[719].left, 0.25f, 1e-5f);  // 720 frames = 15 ms
    EXPECT_NEAR(out[999].left, 0.25f, 1e-5f);

    // The tween's length is given in seconds: 0.1 * 48000 = 4800 frames. At frame 4000 the level
    // is still about 1 dB short.
    handle->set_volume(0.0f, Tween{0.1});  // another time: 4800 frames
    const auto longer = rig.out->render(4800);
    EXPECT_LT(longer[4000].left, 0.5f);
    EXPECT_NEAR(longer[4799].left, 0.5f, 1e-5f);
}

TEST(AudioTweens, PauseResumeAndStopFadeOver15Milliseconds) {
    Rig rig = make_rig();
    // Ten seconds long, so no state change below can come from the sound running out.
    auto handle = rig.manager.play(constant(0.5f, 480000));
    (void)rig.out->render(128);
    handle->pause();
    auto out = rig.out->render(720);
    EXPECT_EQ(handle->state(), PlaybackState::Paused);
    // Unlike the volume glide, this fade is linear in amplitude: halfway through 720 frames the
    // gain is 0.5, giving 0.25. Halfway in decibels towards -60 would be almost silent.
    EXPECT_NEAR(out[359].left, 0.25f, 1e-3f);
    EXPECT_NEAR(out[719].left, 0.0f, 1e-6f);
    const double paused_at = handle->position();
    // While paused the sound gives plain zeros and its position stands still, hence the exact
    // comparisons.
    out = rig.out->render(500);
    EXPECT_EQ(out[499], Frame{});
    EXPECT_EQ(handle->position(), paused_at);

    handle->resume();
    // 128 frames are inside the 720-frame fade, so the state is still Resuming; the next 1000
    // carry it past the end to Playing.
    out = rig.out->render(128);
    EXPECT_EQ(handle->state(), PlaybackState::Resuming);
    out = rig.out->render(1000);
    EXPECT_EQ(handle->state(), PlaybackState::Playing);
    EXPECT_NEAR(out[999].left, 0.5f, 1e-6f);
    EXPECT_GT(handle->position(), paused_at);

    handle->stop();
    out = rig.out->render(128);
    EXPECT_EQ(handle->state(), PlaybackState::Stopping);
    // 128 + 720 frames exceed the fade, so the sound has ended and its slot on the main track is
    // free again.
    out = rig.out->render(720);
    EXPECT_EQ(handle->state(), PlaybackState::Stopped);
    EXPECT_EQ(out[719], Frame{});
    EXPECT_EQ(rig.manager.main_sounds_in_use(), 0u);
    handle->resume();  // a stopped sound stays stopped
    EXPECT_EQ(rig.out->render(64)[63], Frame{});

    auto quick = rig.manager.play(constant(0.5f, 480000));
    (void)rig.out->render(64);
    quick->stop(Tween::immediate());
    // An immediate tween leaves no fade at all: the very next frame is silent.
    EXPECT_EQ(rig.out->render(1)[0], Frame{});
    EXPECT_EQ(quick->state(), PlaybackState::Stopped);
}

TEST(AudioTweens, LastCommandBeforeTheRendererLooksWins) {
    Rig rig = make_rig();
    auto handle = rig.manager.play(constant(0.5f, 48000));
    // Both commands arrive before a render. The -60 dB must leave no trace, neither as silence nor
    // as the start of a glide: frame 0 is already 0.5 * 0.5 = 0.25.
    handle->set_volume(-60.0f, Tween::immediate());
    handle->set_volume(-6.0206f, Tween::immediate());
    EXPECT_NEAR(rig.out->render(16)[0].left, 0.25f, 1e-5f);
}

TEST(AudioSend, WetSoundsReachTheReverbAndDryOnesDoNot) {
    struct Case {
        const char* name;
        bool wet;
        float send_db;
        float mix;
        float first;      // the impulse frame
        bool tail;        // something after the earliest comb delay
    };
    // The impulse always reaches the output directly as 1.0, and the send adds its own share on
    // top. Mix 0 passes a dry copy, 1 + 1 = 2; mix 0.5 passes half of one, 1.5; mix 1 passes none,
    // so only the later tail shows that the reverb was fed.
    const Case cases[] = {
        {"dry sub-track", false, 0.0f, 1.0f, 1.0f, false},
        {"wet, send at -60 dB", true, -60.0f, 1.0f, 1.0f, false},
        {"wet, reverb mix 0 (dry through)", true, 0.0f, 0.0f, 2.0f, false},
        {"wet, reverb mix 1 (wet only)", true, 0.0f, 1.0f, 1.0f, true},
        {"wet, reverb mix 0.5", true, 0.0f, 0.5f, 1.5f, true},
    };
    for (const Case& c : cases) {
        Rig rig = make_rig();
        auto listener = rig.manager.add_listener(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        SendTrackSettings send_settings;
        send_settings.volume_db = c.send_db;
        send_settings.reverb = ReverbSettings{0.5f, 0.5f, 1.0f, c.mix};
        auto send = rig.manager.add_send_track(send_settings);
        ASSERT_TRUE(send);
        SpatialTrackSettings settings;
        // Straight ahead of the listener, so panning leaves both sides at full level and the sums
        // stay simple.
        settings.position = {0.0f, 0.0f, -1.0f};
        settings.listener = listener->id();
        if (c.wet) settings.sends.push_back({send->id(), 0.0f});
        auto track = rig.manager.add_spatial_sub_track(settings);
        std::vector<Frame> impulse(9600);
        impulse[0] = {1.0f, 1.0f};
        StaticSoundData sound;
        sound.sample_rate = RATE;
        sound.frames = std::make_shared<const std::vector<Frame>>(std::move(impulse));
        ASSERT_TRUE(track->play(sound));
        const auto out = rig.out->render(9600);
        EXPECT_NEAR(out[0].left, c.first, 1e-5f) << c.name;
        EXPECT_NEAR(out[0].right, c.first, 1e-5f) << c.name;
        // Nothing comes back before the shortest comb (1116 frames at 44.1 kHz, 1215 here).
        float early = 0.0f;
        for (std::size_t i = 1; i < 1200; ++i) early = std::max(early, std::fabs(out[i].left) + std::fabs(out[i].right));
        // Exactly zero, not nearly: the impulse is followed by zeros, and the reverb has nothing
        // to return yet.
        EXPECT_EQ(early, 0.0f) << c.name;
        float late = 0.0f;
        for (std::size_t i = 1200; i < out.size(); ++i)
            late = std::max(late, std::fabs(out[i].left) + std::fabs(out[i].right));
        // Checked both ways: a missing tail fails the wet cases, and a leak above 1e-4 fails the
        // dry ones, including the send at -60 dB.
        EXPECT_EQ(late > 1e-4f, c.tail) << c.name << " " << late;
    }
}

TEST(AudioSend, ReverbControlsAndSendLevelApplyAtOnce) {
    Rig rig = make_rig();
    auto listener = rig.manager.add_listener(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    SendTrackSettings send_settings;
    send_settings.volume_db = SILENCE_DB;
    send_settings.reverb = ReverbSettings{0.5f, 0.5f, 1.0f, 1.0f};
    auto send = rig.manager.add_send_track(send_settings);
    SpatialTrackSettings settings;
    settings.listener = listener->id();
    settings.sends.push_back({send->id(), 0.0f});
    auto track = rig.manager.add_spatial_sub_track(settings);
    ASSERT_TRUE(track->play(constant(0.5f, 48000)));
    // 2000 frames are longer than the shortest comb delay of about 1215, so a send that leaked at
    // silence would show by the last frame.
    EXPECT_NEAR(rig.out->render(2000)[1999].left, 0.5f, 1e-6f);  // silent send: direct sound only
    send->set_volume(0.0f, Tween::immediate());
    send->reverb().set_feedback(0.9f, Tween::immediate());
    send->reverb().set_damping(0.1f, Tween::immediate());
    const auto out = rig.out->render(4000);
    // The send level acts ahead of the reverb. While it was silent the combs stayed empty, so
    // opening it adds nothing at frame 0; what is fed in now comes back only after the comb delay.
    EXPECT_NEAR(out[0].left, 0.5f, 1e-6f);
    // 4000 frames give the combs time to return, so the output must have left the direct 0.5.
    EXPECT_GT(std::fabs(out[3999].left - 0.5f), 1e-3f);
}

TEST(AudioSend, NonFiniteSamplesNeverPoisonTheReverbOrTheOutput) {
    Rig rig = make_rig();
    auto listener = rig.manager.add_listener(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    SendTrackSettings send_settings;
    send_settings.reverb = ReverbSettings{0.5f, 0.5f, 1.0f, 1.0f};
    auto send = rig.manager.add_send_track(send_settings);
    SpatialTrackSettings settings;
    settings.listener = listener->id();
    settings.sends.push_back({send->id(), 0.0f});
    auto track = rig.manager.add_spatial_sub_track(settings);
    std::vector<Frame> bad(4800, Frame{0.25f, 0.25f});
    // One bad frame among good ones. A reverb feeds its output back into itself, so a single NaN
    // let in would keep circulating.
    bad[10] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    StaticSoundData sound;
    sound.sample_rate = RATE;
    sound.frames = std::make_shared<const std::vector<Frame>>(std::move(bad));
    ASSERT_TRUE(track->play(sound));
    // Twice the sound's length: the second half is what the reverb still returns after the input
    // has ended, where a stored NaN would go on showing.
    const auto out = rig.out->render(9600);
    // Both sides of the bad frame are replaced by zero, the infinite one as well as the NaN.
    EXPECT_EQ(out[10], Frame{});
    bool tail = false;
    for (const Frame& f : out) {
        ASSERT_TRUE(std::isfinite(f.left) && std::isfinite(f.right));
        tail = tail || (f.left != 0.0f);
    }
    EXPECT_TRUE(tail);

    // Here the bad values arise in the main track's own chain, behind the sounds and sends, so
    // they have to be caught after the effects have run.
    AudioManagerSettings poisoned;
    poisoned.main_track.add_effect(std::make_unique<Poison>());
    Rig rig2 = make_rig(std::move(poisoned));
    ASSERT_TRUE(rig2.manager.play(constant(0.5f, 480)));
    for (const Frame& f : rig2.out->render(256)) EXPECT_EQ(f, Frame{});
}

TEST(AudioEffects, ChainEffectSeesTheBlockAfterTheVolumeAndChangesIt) {
    AudioManagerSettings settings;
    auto gate = settings.main_track.add_volume_control(-6.0206f);
    auto doubler = std::make_unique<Doubler>();
    // Ownership moves into the settings and on to the manager; this pointer is good only as long
    // as rig lives.
    Doubler* seen = doubler.get();
    settings.main_track.add_effect(std::move(doubler));
    Rig rig = make_rig(std::move(settings));
    // The effect learns its rate while the manager is created, before any block is rendered.
    EXPECT_EQ(seen->init_rate, RATE);
    ASSERT_TRUE(rig.manager.play(constant(0.5f, 4800)));
    const auto out = rig.out->render(300);
    ASSERT_EQ(seen->seen.size(), 300u);  // blocks of at most 128 frames, every frame once
    // Chain entries run in the order they were added: the control halves 0.5 to 0.25, the effect
    // sees that and doubles it back to 0.5.
    EXPECT_NEAR(seen->seen[0].left, 0.25f, 1e-5f);
    EXPECT_NEAR(out[0].left, 0.5f, 1e-5f);
    gate.set_volume(SILENCE_DB, Tween::immediate());
    EXPECT_EQ(rig.out->render(8)[0], Frame{});
    rig.out->change_sample_rate(44100);
    // The new rate reaches the effect within the call itself; no render is needed in between.
    EXPECT_EQ(seen->changed_rate, 44100u);
}

TEST(AudioPlayback, StartPositionRateLoopRegionAndResampling) {
    struct Case {
        const char* name;
        std::uint32_t sound_rate;
        double start;
        double rate;
        // Empty means no loop at all; a region whose end is empty loops to the end of the sound.
        std::optional<LoopRegion> loop;
        std::vector<std::pair<std::size_t, float>> expect;  // output frame → value
    };
    // Times turn into source frames at 48 per millisecond. The 2..3 ms loop covers frames 96 to
    // 143: output 143 is its last frame, 144 wraps to 96, and 200 is 56 frames past the first
    // wrap, one more round of 48 and then 8, so frame 104. A 24 kHz sound advances half a source
    // frame per output frame, so output 1 is interpolated to 0.0005.
    const Case cases[] = {
        {"plain", RATE, 0.0, 1.0, std::nullopt, {{0, 0.0f}, {100, 0.1f}}},
        {"start at 1 ms", RATE, 0.001, 1.0, std::nullopt, {{0, 0.048f}, {10, 0.058f}}},
        {"double rate", RATE, 0.0, 2.0, std::nullopt, {{10, 0.020f}, {100, 0.2f}}},
        {"half-rate sound", 24000, 0.0, 1.0, std::nullopt, {{1, 0.0005f}, {100, 0.05f}}},
        {"loop 2..3 ms", RATE, 0.0, 1.0, LoopRegion{0.002, 0.003}, {{143, 0.143f}, {144, 0.096f}, {200, 0.104f}}},
        {"loop to the end", RATE, 0.0, 1.0, LoopRegion{0.005, std::nullopt}, {{479, 0.479f}, {480, 0.240f}}},
        {"ends without a loop", RATE, 0.0, 1.0, std::nullopt, {{479, 0.479f}, {480, 0.0f}, {600, 0.0f}}},
    };
    for (const Case& c : cases) {
        Rig rig = make_rig();
        auto sound = ramp(480, c.sound_rate);
        sound.settings.start_position = c.start;
        sound.settings.playback_rate = c.rate;
        sound.settings.loop_region = c.loop;
        ASSERT_TRUE(rig.manager.play(sound));
        // 160 frames more than the ramp has, so both the wrap at its end and the silence after it
        // are in view.
        const auto out = rig.out->render(640);
        for (const auto& [frame, value] : c.expect) EXPECT_NEAR(out[frame].left, value, 1e-4f) << c.name << " @" << frame;
    }
}

TEST(AudioPlayback, HandleReportsStateAndPositionAndSteersPanning) {
    Rig rig = make_rig();
    auto sound = constant(0.5f, 960);
    auto handle = rig.manager.play(sound);
    EXPECT_EQ(handle->state(), PlaybackState::Playing);
    (void)rig.out->render(480);
    // The position is in seconds of the sound: 480 / 48000 = 0.01.
    EXPECT_NEAR(handle->position(), 0.01, 1e-9);
    handle->set_panning(1.0f, Tween::immediate());
    const auto f = rig.out->render(1)[0];
    // A sound's own panning goes all the way: full right silences the left side, where a sub-track
    // would leave it a quarter.
    EXPECT_NEAR(f.left, 0.0f, 1e-6f);
    EXPECT_NEAR(f.right, 0.5f, 1e-6f);
    (void)rig.out->render(600);
    EXPECT_EQ(handle->state(), PlaybackState::Stopped);
    // The slot goes to the next sound; the old handle no longer steers anything.
    auto next = rig.manager.play(sound);
    // Sent through the old handle after the slot has a new sound. If it reached the slot, the new
    // sound would be silent at the next frame.
    handle->set_volume(SILENCE_DB, Tween::immediate());
    EXPECT_NEAR(rig.out->render(1)[0].left, 0.5f, 1e-6f);
    EXPECT_EQ(handle->state(), PlaybackState::Stopped);
    EXPECT_EQ(next->state(), PlaybackState::Playing);
}

TEST(AudioLimits, MainTrackHolds128SoundsAndRefusesMore) {
    Rig rig = make_rig();
    std::vector<SoundHandle> handles;
    // Quiet enough that the full track adds up to 128 * 0.001 = 0.128, which also shows that every
    // accepted sound is heard.
    const auto tone = constant(0.001f, 48000);
    for (std::size_t i = 0; i < MAIN_SOUND_CAPACITY; ++i) {
        auto h = rig.manager.play(tone);
        ASSERT_TRUE(h) << i;
        handles.push_back(*h);
    }
    auto refused = rig.manager.play(tone);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().to_string(), "the main track holds its 128 sounds");
    (void)rig.out->render(128);
    EXPECT_NEAR(rig.out->render(1)[0].left, 0.128f, 1e-4f);
    // The stop takes hold in the one-frame render that follows, which ends the sound and makes
    // room for exactly one more.
    handles[5].stop(Tween::immediate());
    (void)rig.out->render(1);
    EXPECT_TRUE(rig.manager.play(tone));
    EXPECT_EQ(rig.manager.main_sounds_in_use(), MAIN_SOUND_CAPACITY);
}

TEST(AudioLimits, FiveHundredTwelveSubTracksThenRefusalUntilOneGoes) {
    Rig rig = make_rig();
    auto listener = rig.manager.add_listener(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // The handles are kept because dropping one releases its track, and the limit would never be
    // reached.
    std::vector<SpatialTrackHandle> tracks;
    for (std::size_t i = 0; i < SUB_TRACK_CAPACITY; ++i) {
        auto t = rig.manager.add_spatial_sub_track({});
        ASSERT_TRUE(t) << i;
        tracks.push_back(std::move(*t));
    }
    auto refused = rig.manager.add_spatial_sub_track({});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().to_string(), "all 512 sub-tracks are in use");

    // A released track without a sound frees its slot at once.
    tracks.pop_back();
    EXPECT_EQ(rig.manager.sub_tracks_in_use(), SUB_TRACK_CAPACITY - 1);
    auto again = rig.manager.add_spatial_sub_track({});
    ASSERT_TRUE(again);
    // A released track with a playing sound keeps its slot until the sound ends.
    ASSERT_TRUE(again->play(constant(0.5f, 256)));
    EXPECT_FALSE(again->play(constant(0.5f, 256)));  // one sound per sub-track
    // Assigning an empty handle releases the track while its sound is still waiting to be
    // rendered.
    again = {};
    // Full again: the other 511 tracks plus the released one that still has its sound.
    EXPECT_FALSE(rig.manager.add_spatial_sub_track({}));
    const auto out = rig.out->render(128);
    EXPECT_NEAR(out[0].left, 0.5f, 1e-6f);  // still heard after its handle went
    (void)rig.out->render(256);
    // 128 + 256 frames take the 256-frame sound past its end, and with that the slot is free.
    EXPECT_TRUE(rig.manager.add_spatial_sub_track({}));
}

TEST(AudioLimits, BadReferencesAndBadSoundsAreErrors) {
    Rig rig = make_rig();
    SpatialTrackSettings no_listener;
    no_listener.listener = 3;
    EXPECT_EQ(rig.manager.add_spatial_sub_track(no_listener).error().to_string(), "no listener 3");
    (void)rig.manager.add_listener(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // A listener exists by now, so the missing send track is the reason for this refusal.
    SpatialTrackSettings no_send;
    no_send.sends.push_back({7, 0.0f});
    EXPECT_EQ(rig.manager.add_spatial_sub_track(no_send).error().to_string(), "no send track 7");
    // Default-made data holds no sound to play, static or streamed, and is turned down with an
    // error.
    EXPECT_FALSE(rig.manager.play(StaticSoundData{}));
    EXPECT_FALSE(rig.manager.play(StreamingSoundData{}));
    for (std::size_t i = 0; i < SEND_TRACK_CAPACITY; ++i) ASSERT_TRUE(rig.manager.add_send_track({}));
    EXPECT_FALSE(rig.manager.add_send_track({}));
    // The refused sounds must not have used up slots on the main track.
    EXPECT_EQ(rig.manager.main_sounds_in_use(), 0u);
}

}  // namespace
}  // namespace engine::audio
