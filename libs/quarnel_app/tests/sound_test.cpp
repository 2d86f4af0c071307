// The sound plug-in: the settings mirrored from the sound cvars, the decision to have sound, the
// listener pose, the gates fed from the loading screen and cinematics, and the world soundscape's
// run condition.
#include "quarnel_app/game/sound.hpp"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/sound/probe.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "engine/app/app_exit.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace sound_test_file {

namespace {

namespace snd = quarnel_app::sound;
using snd::SoundConfig;

// Runs the table's own default strings through apply_cvar and compares the result with a
// default-constructed SoundConfig, so a default changed in one place and not in the other fails
// here.
TEST(SoundConfig, DefaultsAreTheBuiltInCvarDefaults) {
    const quarnel_app::cvars::Cvars cvars;
    SoundConfig from_table;
    // Start from values no default has, so every mirrored field must be written from the table.
    from_table.master_volume = from_table.sound_volume = from_table.music_volume = from_table.ambience_volume = -1;
    // Counts the rows apply_cvar claims. A switch already holds its default in from_table, so a
    // switch row that stopped being mirrored would show in this count and not in the equality
    // after it.
    int mirrored = 0;
    for (const auto& row : cvars.rows) {
        if (snd::apply_cvar(from_table, row.name, row.default_value)) ++mirrored;
    }
    EXPECT_EQ(mirrored, 14);
    EXPECT_EQ(from_table, SoundConfig{});
}

// Compares the whole config in each case, so a cvar that writes a second field, or an unknown name
// that writes anything, fails as well as a wrongly read value.
TEST(SoundConfig, CvarChangesAreReadAsNumbersVolumesAndSwitches) {
    struct Case {
        const char* name;
        const char* value;
        bool mirrored;
        SoundConfig expected;
    };
    // Builds the expected config as the defaults plus one edit, which keeps each case down to the
    // field its cvar may touch.
    auto with = [](auto edit) {
        SoundConfig c;
        edit(c);
        return c;
    };
    // Volumes are held in range: "-3" gives 0 and "1.5" ends at the default master volume. Text
    // that is no finite number reads as 0, so "abc" and "inf" silence the volume and "x" turns the
    // limiter off. Spaces around a number are skipped. A switch is off at zero ("0.0") and "2"
    // leaves EnableMusic at its default. Names match in any letter case but must match whole:
    // "MasterVolume2" is refused.
    const Case cases[] = {
        {"MasterVolume", "1.5", true, SoundConfig{}},
        {"MasterVolume", "-3", true, with([](SoundConfig& c) { c.master_volume = 0; })},
        {"MasterVolume", "abc", true, with([](SoundConfig& c) { c.master_volume = 0; })},
        {"MasterVolume", "inf", true, with([](SoundConfig& c) { c.master_volume = 0; })},
        {"MusicVolume", " 0.25 ", true, with([](SoundConfig& c) { c.music_volume = 0.25f; })},
        {"MASTERVOLUME", "0.5", true, with([](SoundConfig& c) { c.master_volume = 0.5f; })},
        {"EnableMusic", "0.0", true, with([](SoundConfig& c) { c.enable_music = false; })},
        {"EnableMusic", "2", true, SoundConfig{}},
        {"soundreverb", "1", true, with([](SoundConfig& c) { c.reverb = true; })},
        {"Sound_EnableSoundWhenGameIsInBG", "1", true, with([](SoundConfig& c) { c.sound_in_background = true; })},
        {"SoundOutputLimiter", "x", true, with([](SoundConfig& c) { c.output_limiter = false; })},
        {"MasterVolume2", "0", false, SoundConfig{}},
        {"SoundBufferSize", "500", false, SoundConfig{}},
        {"", "0", false, SoundConfig{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        SoundConfig config;
        EXPECT_EQ(snd::apply_cvar(config, c.name, c.value), c.mirrored);
        EXPECT_EQ(config, c.expected);
    }
}

// Turning the sound effects off flips the first member of the state while the volume stays at 0.7:
// silence is carried by the flag and not by a zeroed volume.
TEST(SoundConfig, MasterStateSilencesWithoutSoundEffectsAndCarriesTheLimiter) {
    SoundConfig config;
    config.master_volume = 0.7f;
    EXPECT_EQ(snd::master_state(config), (snd::MasterState{true, 0.7f, true}));
    config.master_sound_effects = false;
    config.output_limiter = false;
    EXPECT_EQ(snd::master_state(config), (snd::MasterState{false, 0.7f, false}));
}

// The gate closes in one combination: background sound off, exactly one primary window, and that
// window unfocused. With no window or with two there is no single focus to follow, so the gate
// stays open even though focused is false.
TEST(SoundConfig, FocusGateFollowsTheOnePrimaryWindow) {
    struct Case {
        bool background;
        std::size_t windows;
        bool focused;
        bool open;
    };
    const Case cases[] = {
        {false, 1, true, true}, {false, 1, false, false}, {true, 1, false, true},
        {false, 0, false, true}, {false, 2, false, true},
    };
    for (const auto& c : cases) {
        SoundConfig config;
        config.sound_in_background = c.background;
        EXPECT_EQ(snd::focus_gate_open(config, c.windows, c.focused), c.open)
            << c.background << " " << c.windows << " " << c.focused;
    }
}

// Checks which of two poses listener_pose picks, the character's or the camera's, and how high
// above the character's position the listener sits.
TEST(AudioListener, CharacterOrCameraPose) {
    const glm::vec3 player{10, 2, -4};
    const glm::vec3 camera{1, 2, 3};
    const glm::quat camera_turn = glm::angleAxis(0.5f, glm::vec3(1, 0, 0));
    // The base inputs satisfy the conditions for the character pose and leave the pivot height
    // unset; the cases below then break one condition at a time or set a pivot.
    auto base = [&] {
        snd::ListenerInputs in;
        in.control_active = true;
        in.embodied_scale = 1.0f;
        in.player_position = player;
        in.camera_position = camera;
        in.camera_rotation = camera_turn;
        return in;
    };
    struct Case {
        const char* what;
        snd::ListenerInputs in;
        std::optional<glm::vec3> position;  // none: no change
        bool at_camera;
    };
    // Takes a plain function pointer, so the edits passed in must be lambdas without captures.
    auto edit = [&](void (*f)(snd::ListenerInputs&)) {
        auto in = base();
        f(in);
        return in;
    };
    // The pivot height is multiplied by the scale: 2 at scale 2 puts the listener 4 above the
    // player. The result is bounded, so a pivot of 0.5 is raised to 0.8333 and one of 20 lowered
    // to 15. Without a pivot the height is 1.8. When the camera is called for but has no position,
    // the answer is no pose at all, not a return to the character.
    const Case cases[] = {
        {"no pivot: 1.8 above", base(), player + glm::vec3(0, 1.8f, 0), false},
        {"pivot 2 at scale 2", edit([](snd::ListenerInputs& in) { in.pivot_height = 2.0f; in.embodied_scale = 2.0f; }),
         player + glm::vec3(0, 4, 0), false},
        {"pivot 0.5 raised", edit([](snd::ListenerInputs& in) { in.pivot_height = 0.5f; }), player + glm::vec3(0, 0.8333333f, 0), false},
        {"pivot 20 lowered", edit([](snd::ListenerInputs& in) { in.pivot_height = 20.0f; }), player + glm::vec3(0, 15, 0), false},
        {"free fly", edit([](snd::ListenerInputs& in) { in.free_fly = true; }), camera, true},
        {"cinematic", edit([](snd::ListenerInputs& in) { in.cinematic_playing = true; }), camera, true},
        {"setting off", edit([](snd::ListenerInputs& in) { in.listener_at_character = false; }), camera, true},
        {"control inactive", edit([](snd::ListenerInputs& in) { in.control_active = false; }), camera, true},
        {"no controlled entity", edit([](snd::ListenerInputs& in) { in.embodied_scale.reset(); }), camera, true},
        {"no camera either", edit([](snd::ListenerInputs& in) { in.free_fly = true; in.camera_position.reset(); }), std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto pose = snd::listener_pose(c.in);
        // Stops the test on a mismatch, since the lines below read c.position whenever a pose came
        // back.
        ASSERT_EQ(pose.has_value(), c.position.has_value());
        if (!pose) continue;
        EXPECT_NEAR(glm::distance(pose->position, *c.position), 0.0f, 1e-5f);
        if (c.at_camera) {
            EXPECT_EQ(pose->rotation, camera_turn);
        }
    }
    // The character's rotation turns about +Y by the facing.
    auto turned = base();
    // A turn of 1.2 about +Y is the quaternion with y = sin(0.6) and w = cos(0.6), half the angle.
    // The camera is tilted about X in these inputs, so x and z at exactly 0 also show that none of
    // its rotation leaks into the character's.
    turned.facing = 1.2f;
    const auto pose = snd::listener_pose(turned);
    ASSERT_TRUE(pose);
    EXPECT_FLOAT_EQ(pose->rotation.y, std::sin(0.6f));
    EXPECT_FLOAT_EQ(pose->rotation.w, std::cos(0.6f));
    EXPECT_EQ(pose->rotation.x, 0.0f);
    EXPECT_EQ(pose->rotation.z, 0.0f);
}

// The openers are free functions compared by address, so the count of calls has to live outside
// them; the test that reads it resets it before each app.
int g_opens = 0;
// Opens a mixer over an offline output at 48000 Hz, so the plug-in gets a working mixer without an
// audio device. The probe folder is passed on for the probe test.
engine::Result<snd::mixer::Mixer> offline_mixer(const std::optional<std::filesystem::path>& probe_folder) {
    ++g_opens;
    return snd::mixer::Mixer::create(std::make_unique<snd::mixer::OfflineMixerOutput>(48000), probe_folder);
}
// Fails as a missing device would. It leaves g_opens alone, which is why the test below expects 0
// opens for it although sound was not disabled.
engine::Result<snd::mixer::Mixer> no_device(const std::optional<std::filesystem::path>&) { return std::unexpected(engine::Error("no device")); }

TEST(SoundPlugin, EnvironmentOrAFailedDeviceLeavesNoMixerWhileEverySystemRuns) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> env;
        snd::MixerOpener opener;
        std::optional<std::string_view> disabled_by;
        bool mixer;
    };
    // The variables count by being set, whatever their value: an empty QUARNEL_CAPTURE and a
    // QUARNEL_NOSOUND of "0" both disable sound. When both are set, QUARNEL_NOSOUND is the one
    // named.
    const Case cases[] = {
        {{}, &offline_mixer, std::nullopt, true},
        {{}, &no_device, std::nullopt, false},
        {{{"QUARNEL_CAPTURE", ""}}, &offline_mixer, "QUARNEL_CAPTURE", false},
        {{{"QUARNEL_NOSOUND", "0"}}, &offline_mixer, "QUARNEL_NOSOUND", false},
        {{{"QUARNEL_CAPTURE", "1"}, {"QUARNEL_NOSOUND", ""}}, &offline_mixer, "QUARNEL_NOSOUND", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disabled_by.value_or("sound on"));
        engine::env::ScopedEnv env(c.env);
        EXPECT_EQ(snd::sound_disabled_by(), c.disabled_by);
        g_opens = 0;
        engine::App app;
        app.add_plugin(snd::SoundPlugin{c.opener});
        app.world().insert_resource(quarnel_app::loading_screen::LoadingScreen{});
        app.world().res_mut_untracked<quarnel_app::loading_screen::LoadingScreen>()->up = true;
        app.update();
        // The members are the cvar's name, its old value and its new one; the 0.3 is what must
        // arrive in the settings below.
        app.world().trigger(quarnel_app::cvars::CvarChanged{"MusicVolume", "0.4", "0.3"});
        app.update();
        // The SoundOutput resource must exist even when sound is disabled or the device failed;
        // just the mixer inside it is empty.
        const auto* output = app.world().non_send_mut<snd::SoundOutput>();
        ASSERT_TRUE(output);
        EXPECT_EQ(output->mixer.has_value(), c.mixer);
        // A disabling variable must keep the opener from being called at all, not merely discard
        // the mixer it returns.
        EXPECT_EQ(g_opens, c.disabled_by ? 0 : (c.opener == &offline_mixer ? 1 : 0));
        // The systems still ran: the loading hold and the cvar reached the settings.
        const auto* config = app.world().res<SoundConfig>();
        ASSERT_TRUE(config);
        EXPECT_TRUE(config->world_hold);
        EXPECT_FLOAT_EQ(config->music_volume, 0.3f);
    }
}

TEST(SoundPlugin, TheProbeStartsOverTheMixersPreLimiterTapWhenAskedFor) {
    quarnel_app_test::TempDir dir;
    {
        engine::env::ScopedEnv env({{"QUARNEL_SOUND_PROBE", dir.path().string()}});
        engine::App app;
        app.add_plugin(snd::SoundPlugin{&offline_mixer});
        auto* output = app.world().non_send_mut<snd::SoundOutput>();
        ASSERT_TRUE(output && output->mixer && output->probe);
        EXPECT_EQ(output->probe->folder(), dir.path());
        // No update has run yet: adding the plug-in is enough to start the tap and create both
        // recordings.
        ASSERT_TRUE(output->mixer->pre_tap_frames());
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "pre.wav"));
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "post.wav"));
    }
    // Dropping the app closed the timeline: the plug-in's start wrote its first line.
    const std::string timeline = quarnel_app_test::slurp(dir.path() / "timeline.jsonl");
    EXPECT_TRUE(timeline.starts_with(R"({"t":0.000,"a":0,"ev":"meta","rate":48000,"tick":0.05})")) << timeline;

    // Without the variable there is no probe and no recording.
    engine::env::ScopedEnv env(std::vector<std::pair<std::string, std::string>>{});
    engine::App app;
    app.add_plugin(snd::SoundPlugin{&offline_mixer});
    auto* output = app.world().non_send_mut<snd::SoundOutput>();
    ASSERT_TRUE(output && output->mixer);
    EXPECT_FALSE(output->probe);
    EXPECT_FALSE(output->mixer->pre_tap_frames());
}

// Uses the limiter as a marker: the test sets it directly on the mixer, and whether it keeps that
// state tells whether the settings were sent again.
TEST(SoundPlugin, SettingsReachTheMixerOnlyWhenTheyChange) {
    engine::env::ScopedEnv env(std::vector<std::pair<std::string, std::string>>{});
    engine::App app;
    app.add_plugin(snd::SoundPlugin{&offline_mixer});
    app.update();
    auto* output = app.world().non_send_mut<snd::SoundOutput>();
    ASSERT_TRUE(output && output->mixer);
    EXPECT_TRUE(output->mixer->limiter_on());
    app.world().trigger(quarnel_app::cvars::CvarChanged{"SoundOutputLimiter", "1", "0"});
    app.update();
    EXPECT_FALSE(output->mixer->limiter_on());
    // Switched back behind the system's back: an unchanged setting is not sent again.
    output->mixer->set_limiter(true);
    app.update();
    EXPECT_TRUE(output->mixer->limiter_on());
    // The limiter and back within one frame: nothing changed, nothing sent.
    app.world().trigger(quarnel_app::cvars::CvarChanged{"SoundOutputLimiter", "0", "1"});
    app.world().trigger(quarnel_app::cvars::CvarChanged{"SoundOutputLimiter", "1", "0"});
    app.update();
    // The setting ends the frame off, the value last sent, while the mixer was put on by hand. A
    // system that sent on any write, without comparing values, would have turned the limiter off
    // here.
    EXPECT_TRUE(output->mixer->limiter_on());
}

// The condition needs all three: the InWorld state, a Player resource, and a player that is not
// inactive. It must also answer false, without failing, when no state or no player was ever
// inserted.
TEST(SoundPlugin, WorldAudioIsLiveInTheWorldWithControl) {
    using quarnel_app::char_select::ClientState;
    struct Case {
        std::optional<ClientState> state;
        bool player;
        bool control;
        bool live;
    };
    const Case cases[] = {
        {ClientState::InWorld, true, true, true},
        {ClientState::InWorld, true, false, false},
        {ClientState::InWorld, false, false, false},
        {ClientState::Login, true, true, false},
        {std::nullopt, true, true, false},
    };
    for (const auto& c : cases) {
        engine::App app;
        if (c.state) engine::init_state(app.world(), *c.state);
        if (c.player) {
            quarnel_app::player::Player p;
            p.inactive = !c.control;
            app.world().insert_resource(p);
        }
        int runs = 0;
        // A counting system stands behind the condition, so one update leaves runs at 1 when world
        // audio is live and at 0 otherwise.
        app.add_systems(engine::Update, engine::system("probe", [&runs] { ++runs; }).run_if(snd::world_audio_live()));
        app.update();
        EXPECT_EQ(runs, c.live ? 1 : 0) << c.player << c.control;
    }
}

}  // namespace

namespace {

using engine::log::Level;

// Compares levels, wording and order of the report lines exactly, so a change to a message or a
// threshold in health_report has to be matched here.
TEST(MixHealth, ReportLinesFromTheFiguresOfOnePeriod) {
    snd::mixer::CycleStats steady;
    steady.io_cycles = 400;
    steady.min_lead_ms = 3.4;
    steady.min_fill_ms = 20.4;
    steady.max_io_ms = 0.125;
    steady.max_gap_ms = 11.0;
    steady.buffer_ms = 10.7;
    steady.max_render_ms = 0.5;
    steady.block_ms = 5.3;
    // The figures above, rounded: 0.5 ms of rendering per 5.3 ms chunk is a load of 9%, and a fill
    // of 20.4 ms prints as 20. The strained cases reuse this text from ", IO copy" on.
    const std::string summary =
        "400 cycles: lead ≥ 3.4 ms, IO copy ≤ 0.12 ms, cycle gap ≤ 11.0 ms (nominal 10.7), render ≤ 0.50 ms per 5.3 ms chunk "
        "(peak load 9%), ring ≥ 20 ms";
    // A negative lead warns on its own, so this period yields two warnings: one for the underruns
    // and one for the cycle strain.
    auto strained = steady;
    strained.min_lead_ms = -1.0;
    strained.underruns = 2;
    strained.underrun_ms = 21.3;
    // Figures never measured print as "n/a" and raise nothing by themselves. The warning here
    // comes from the gap: 1.5 × 10.7 is 16.05 ms and 17.0 exceeds it.
    auto unmeasured = steady;
    unmeasured.min_lead_ms.reset();
    unmeasured.min_fill_ms.reset();
    unmeasured.max_gap_ms = 17.0;  // beyond 1.5 × the buffer

    struct Case {
        const char* what;
        snd::HealthInputs in;
        std::vector<snd::HealthLine> lines;
    };
    // The fixed 3 is the voice count that appears in the peak and loud lines; 0.094 is about 0.5 /
    // 5.3, the render time over the chunk.
    auto inputs = [](snd::mixer::CycleStats c, snd::meter::MixStatsSnapshot m, std::uint64_t refused,
                     std::optional<std::uint32_t> rate) {
        return snd::HealthInputs{c, 0.094f, m, refused, 3, rate};
    };
    const snd::meter::MixStatsSnapshot quiet{0, 0, 0.5f, 1.0f};
    // A peak of 2.0 is 20·log10(2) = +6.0 dBFS, and the limiter's lowest gain of 0.5 is -6.0 dB.
    // The 9600 samples are 4800 stereo frames, 100 ms at 48000 Hz; without a rate the report falls
    // back to the sample count.
    const snd::meter::MixStatsSnapshot loud{9600, 0, 2.0f, 0.5f};
    const std::string peak_line = "audio: mix peak 0.50 of full scale, 3 voice(s) at most";
    const std::string loud_tail = " of the last 5s, with 3 voice(s) live at most; the limiter pulled up to -6.0 dB to hold it under. "
                                  "Without it that is hard clipping — the \"dirty, like a speaker breaking\" report.";
    // A loud mix replaces the quiet peak line instead of adding to it, and default cycle figures
    // produce no line about the output.
    const Case cases[] = {
        {"steady", inputs(steady, quiet, 0, 48000),
         {{Level::Debug, "audio: output steady — " + summary}, {Level::Debug, peak_line}}},
        {"underruns and a negative lead", inputs(strained, quiet, 0, 48000),
         {{Level::Warn, "audio: 2 output underrun(s) — ~21 ms of silence reached the device: the render thread fell the whole "
                        "mix-ahead behind. This is what a crackle sounds like. 400 cycles: lead ≥ -1.0 ms" +
                            summary.substr(summary.find(", IO copy"))},
          {Level::Warn, "audio: IO cycle strain without an overload — 400 cycles: lead ≥ -1.0 ms" + summary.substr(summary.find(", IO copy"))},
          {Level::Debug, peak_line}}},
        {"nothing measured, a long gap", inputs(unmeasured, quiet, 0, 48000),
         {{Level::Warn, "audio: IO cycle strain without an overload — 400 cycles: lead ≥ n/a, IO copy ≤ 0.12 ms, cycle gap ≤ 17.0 ms "
                        "(nominal 10.7), render ≤ 0.50 ms per 5.3 ms chunk (peak load 9%), ring ≥ n/a"},
          {Level::Debug, peak_line}}},
        {"refusals, non-finite samples and a loud mix", inputs({}, {9600, 4, 2.0f, 0.5f}, 3, 48000),
         {{Level::Warn, "audio: 3 3D sound(s) never played — the spatial-voice arena was full. These are sounds the player should have "
                        "heard; the ceiling is ours to raise (`SPATIAL_VOICE_CAPACITY`), not the game's to work around."},
          {Level::Error, "audio: 4 non-finite (NaN/inf) sample(s) reached the mix. This is a defect upstream of the output — the "
                         "limiter cannot catch it, and it is broadband noise at whatever the hardware makes of the bits."},
          {Level::Warn, "audio: the mix asked for 2.00x full scale (+6.0 dBFS) for ~100 ms" + loud_tail}}},
        {"a loud mix without the device rate", inputs({}, loud, 0, std::nullopt),
         {{Level::Warn, "audio: the mix asked for 2.00x full scale (+6.0 dBFS) across 9600 samples" + loud_tail}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lines = snd::health_report(c.in);
        // The sizes must agree before the loop, which indexes the expected lines by the position
        // of the reported ones.
        ASSERT_EQ(lines.size(), c.lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].level, c.lines[i].level) << i;
            EXPECT_EQ(lines[i].text, c.lines[i].text) << i;
        }
    }
}

// The health report normally waits for its period to pass; the frame that sees AppExit must write
// it at once, or the last figures of a run would be lost.
TEST(MixHealth, TheExitFrameReportsAtOnce) {
    engine::env::ScopedEnv env(std::vector<std::pair<std::string, std::string>>{});
    // The peak line is logged at Debug, so the level is lowered for this test and put back to Info
    // before the final check.
    engine::log::set_level(Level::Debug);
    engine::log::clear_recent();
    engine::App app;
    app.add_plugin(snd::SoundPlugin{&offline_mixer});
    app.update();
    app.update();
    // Two quick updates must not report yet; this shows that the line found at the end comes from
    // the exit frame.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("audio: mix peak"), 0u);
    app.world().write(engine::AppExit::success());
    app.update();
    engine::log::set_level(Level::Info);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("audio: mix peak 0.00 of full scale, 0 voice(s) at most"), 1u);
}

}  // namespace
}  // namespace sound_test_file
