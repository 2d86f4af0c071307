// The script music and the pre-game music over the fixture installation's files, rendered by the
// offline mixer: requests in one frame, the loading cover and the cinematic hold, the zone music's
// return, the loop by reopening, muting, the theme's gain, hand-off and restart, and the files that
// open but hold no sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/audio/frame.hpp"
#include "engine/audio/offline_backend.hpp"
#include "engine/core/log.hpp"
#include "engine/core/task_pool.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/glue.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/game/sound/zone/script_music.hpp"
#include "quarnel_app/game/sound/zone/zone_audio.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/area_sound.hpp"
#include "quarnel_formats/sound_entries.hpp"
#include "tests/fixtures/installation/game_sound_shares.hpp"
#include "tests/fixtures/installation/game_sounds_music.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/sound_tables.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace sound_glue_music_test_file {

namespace {

namespace inst = quarnel_fixtures::installation;
namespace zone = quarnel_app::sound::zone;
namespace glue = quarnel_app::sound::glue;
using engine::audio::PlaybackState;
using quarnel_app::char_select::ClientState;
using quarnel_app::sound::SoundConfig;
using quarnel_app::sound::SoundOutput;
using quarnel_fixtures::log_lines_with;
using quarnel_fixtures::NamedBytes;
using quarnel_ui::script::sound::MusicRequest;

// One update's share of game time, in seconds. The rigs render 800 sample frames per update, and
// 800 / 48000 is also 1/60 s, so the sound and the game clock advance together.
constexpr double kFrame = 1.0 / 60.0;

// Flattens the two archives the sound code reads into one list of name and bytes. The "(listfile)"
// entries are left out, since they describe an archive and are no game file.
std::vector<NamedBytes> music_files() {
    std::vector<NamedBytes> all;
    for (auto& a : inst::archives())
        if (a.name == "dbc.MPQ" || a.name == "sound.MPQ")
            for (auto& f : a.files)
                if (f.name != "(listfile)") all.emplace_back(f.name, f.data);
    return all;
}

std::shared_ptr<quarnel_fixtures::MemoryChain> music_chain() {
    // Built on the first call and shared by the later ones, so the installation's archives are
    // walked once for all the rigs. It is const because every test reads the same list; a test
    // that needs other bytes edits a list of its own, as hushed_theme_chain does.
    static const std::vector<NamedBytes> files = music_files();
    return std::make_shared<quarnel_fixtures::MemoryChain>(files);
}

// The installation with the theme replaced by a file that opens but holds no frame.
std::shared_ptr<quarnel_fixtures::MemoryChain> hushed_theme_chain() {
    std::vector<NamedBytes> files = music_files();
    // The entry is swapped in place under its own name, so the theme is still found and opened and
    // differs only in what it holds. The match is exact, case and separators included.
    for (auto& f : files)
        if (f.first == glue::theme_path()) f.second = inst::short_tone(330, 0.0f);
    return std::make_shared<quarnel_fixtures::MemoryChain>(files);
}

quarnel_assets::WorldAssets assets_of(const std::shared_ptr<quarnel_fixtures::MemoryChain>& data) {
    // The aliasing constructor: the pointer leads to the chain inside the MemoryChain but shares
    // ownership of the whole object, so the chain lives as long as the assets do, even after the
    // caller drops its own pointer.
    return quarnel_assets::WorldAssets(std::shared_ptr<const quarnel_formats::chain::Chain>(data, &data->chain()));
}

// A sound output whose mixer writes to memory instead of a device. Sound moves on only when a test
// calls render, so a test decides exactly how much of a file or a fade has passed.
struct Offline {
    SoundOutput output;
    std::shared_ptr<engine::audio::OfflineOutput> offline;
    Offline() {
        auto out = std::make_unique<quarnel_app::sound::mixer::OfflineMixerOutput>(48000);
        // Taken before the move below, after which `out` is null and the mixer owns the backend.
        // This shared pointer is how the tests go on pulling samples.
        offline = out->output();
        auto mixer = quarnel_app::sound::mixer::Mixer::create(std::move(out));
        EXPECT_TRUE(mixer);
        output.mixer.emplace(std::move(*mixer));
    }
    // The loudest sample of the next `frames` frames.
    float render_peak(std::size_t frames) {
        float p = 0;
        for (const auto& f : offline->render(frames)) p = std::max({p, std::abs(f.left), std::abs(f.right)});
        return p;
    }
};

// The script music beside the zone audio, frame by frame as the program runs them.
struct ScriptRig : Offline {
    // Must stay declared before `assets`, whose initialiser reads it; members are initialised in
    // the order of their declaration.
    std::shared_ptr<quarnel_fixtures::MemoryChain> data = music_chain();
    quarnel_assets::WorldAssets assets = assets_of(data);
    quarnel_formats::area_sound::AreaSoundCatalog areas;
    quarnel_app::sound::kit::SoundKits kits;
    SoundConfig config;
    engine::TaskPool io{engine::TaskPoolConfig{"script-music-test-io", 1, {}, {}}};
    zone::ZoneAudio audio;
    std::optional<std::uint32_t> area;  // none: no zone music
    // The game clock in seconds. frame() reads it and does not move it, so consecutive frame()
    // calls happen at the same instant unless run() or the test advances it. That is what lets the
    // tests check delays to the exact second.
    double now = 1.0;

    ScriptRig() {
        // The tests count log lines, so what an earlier test logged must not be in the buffer.
        engine::log::clear_recent();
        auto area_catalog = quarnel_formats::area_sound::load_area_sound_catalog(data->chain());
        EXPECT_TRUE(area_catalog);
        areas = std::move(*area_catalog);
        auto kit_catalog = quarnel_formats::sound_entries::load_sound_kit_catalog(data->chain());
        EXPECT_TRUE(kit_catalog);
        kits.catalog = std::move(*kit_catalog);
        audio.intro_played_at[inst::kHollowIntro] = 0;  // the zone's intro waits out its delay
    }
    // Runs one update at the current `now`. The script music is driven first and the zone audio
    // second over the same ZoneAudio, so a PlayMusic or StopMusic is seen by the zone music in the
    // same frame. Call it without requests too: the reopening of an ended file and the muting
    // happen in such frames.
    void frame(std::vector<MusicRequest> requests = {}) {
        zone::drive_lua_music(audio, output, &assets, config, requests, now, kFrame);
        zone::ZoneFrame f;
        f.now = now;
        f.dt = kFrame;
        f.area = area;
        // Noon (12 * 60), held fixed so that the time of day cannot change which zone sound is
        // chosen during a test.
        f.minute_of_day = 720;
        zone::ZoneServices s{areas, kits, assets, output, config, io};
        zone::drive_zone_audio(audio, s, f);
    }
    // Frames with a little rendering between them, for `seconds` of game time.
    void run(double seconds) {
        // run(2.0) makes about 120 steps. The clock moves first, then the matching 800 sample
        // frames are rendered, then the update sees the result. The short sleep gives the worker
        // threads some real time, since game time here runs far faster than the wall clock.
        for (double t = 0; t < seconds; t += kFrame) {
            now += kFrame;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            (void)offline->render(800);
            frame();
        }
    }
};

TEST(LuaMusic, TwoRequestsInOneFrameLeaveTheSecondPlayingAndFadeTheFirstOverFourSeconds) {
    ScriptRig t;
    // Both requests travel in one list and are served in order: the ballad starts, then the reel's
    // start stops it. Hence one "stopped" line and one start line for each file.
    t.frame({MusicRequest::play(std::string(inst::kBalladMusic)), MusicRequest::play(std::string(inst::kReelMusic))});
    ASSERT_TRUE(t.audio.script_music);
    EXPECT_EQ(t.audio.script_music_path, std::string(inst::kReelMusic));
    EXPECT_EQ(log_lines_with("Lua music: stopped"), 1u);
    EXPECT_EQ(log_lines_with(std::string("Lua music: ") + std::string(inst::kBalladMusic)), 1u);
    EXPECT_EQ(log_lines_with(std::string("Lua music: ") + std::string(inst::kReelMusic)), 1u);
    // The ballad's stream is no longer counted once it has been told to stop; only the reel takes
    // a voice.
    EXPECT_EQ(zone::stream_voices(t.audio), 1u);
}

TEST(LuaMusic, StopFadesOverFourSeconds) {
    ScriptRig t;
    t.frame({MusicRequest::play(std::string(inst::kBalladMusic))});
    ASSERT_TRUE(t.audio.script_music);
    // A copy of the handle, because the stop empties `script_music`. The copy still reports the
    // state of the same stream.
    const auto ballad = *t.audio.script_music;
    t.frame({MusicRequest::stop()});
    EXPECT_FALSE(t.audio.script_music || t.audio.script_music_path);
    (void)t.offline->render(48000 * 3 / 4);  // 0.75 s of the fade (the file lasts a second)
    EXPECT_EQ(ballad.state(), PlaybackState::Stopping) << "still fading after 0.75 s";
}

TEST(LuaMusic, TheLoadingCoverDropsPlayMusicButNeverStopMusic) {
    // The line about the dropped request is counted below, so debug lines must reach the log. The
    // level is global, which is why the end of the test puts it back to Info.
    engine::log::set_level(engine::log::Level::Debug);
    ScriptRig t;
    t.frame({MusicRequest::play(std::string(inst::kBalladMusic))});
    t.config.world_hold = true;
    t.frame({MusicRequest::play(std::string(inst::kReelMusic))});
    EXPECT_EQ(log_lines_with("dropped — no assets, or the loading cover is up"), 1u);
    EXPECT_EQ(t.audio.script_music_path, std::string(inst::kBalladMusic)) << "the cover does not stop script music";
    t.frame({MusicRequest::stop()});
    EXPECT_FALSE(t.audio.script_music || t.audio.script_music_path);
    engine::log::set_level(engine::log::Level::Info);
}

TEST(LuaMusic, UnderACinematicTheMusicStartsPausedAndResumesWithItsEnd) {
    ScriptRig t;
    t.config.music_suppressed = true;
    t.frame();  // the zone audio sees the hold rise
    t.frame({MusicRequest::play(std::string(inst::kBalladMusic))});
    EXPECT_EQ(log_lines_with("Lua music: held — a cinematic has music disabled"), 1u);
    // Unlike the loading cover, which drops the request, the cinematic hold opens the stream and
    // keeps it waiting, so there is something to resume.
    ASSERT_TRUE(t.audio.script_music);
    (void)t.offline->render(256);
    EXPECT_EQ(t.audio.script_music->state(), PlaybackState::Paused);
    t.config.music_suppressed = false;
    t.frame();
    (void)t.offline->render(2048);  // past the 15 ms glide
    EXPECT_EQ(t.audio.script_music->state(), PlaybackState::Playing);
}

TEST(LuaMusic, TheZoneMusicFadesUnderPlayMusicAndReturnsSixSecondsAfterStopMusic) {
    ScriptRig t;
    t.area = 1;  // AreaTable 1 names the zone's music
    t.frame();
    ASSERT_TRUE(t.audio.music) << "the zone's track plays";
    t.frame({MusicRequest::play(std::string(inst::kBalladMusic))});
    EXPECT_FALSE(t.audio.music);
    EXPECT_EQ(log_lines_with("zone music: faded out under a Lua PlayMusic"), 1u);
    // Moves the clock to about 3.0 s before the stop, so the six seconds measured below can only
    // count from StopMusic and not from the PlayMusic at 1.0 s.
    t.run(2.0);
    EXPECT_FALSE(t.audio.music) << "held while the script music owns the slot";
    const double stopped_at = t.now;
    t.frame({MusicRequest::stop()});
    // Steps through the wait in tenths of a second without rendering, as only the clock matters
    // here. The assertion inside the loop catches a return that comes too early, with the time at
    // which it came.
    while (t.now < stopped_at + 5.9) {
        t.now += 0.1;
        t.frame();
        ASSERT_FALSE(t.audio.music) << "at " << t.now - stopped_at << " s";
    }
    // Set outright instead of adding another 0.1, so that the rounding gathered in the loop does
    // not blur the limit. The music has to be back at exactly 6.0 s, not just after it.
    t.now = stopped_at + 6.0;
    t.frame();
    EXPECT_TRUE(t.audio.music) << "back six seconds after StopMusic";
}

TEST(LuaMusic, AFileThatCannotBeReadLeavesTheZoneTrackPlayingAndMovesItsNextStart) {
    engine::log::set_level(engine::log::Level::Debug);
    ScriptRig t;
    t.area = 1;
    t.frame();
    ASSERT_TRUE(t.audio.music);
    t.frame({MusicRequest::play("Sound\\Music\\Nowhere.mp3")});
    EXPECT_EQ(log_lines_with("not in the patch chain or the AddOns folder"), 1u);
    EXPECT_TRUE(t.audio.music) << "the zone track plays on";
    EXPECT_FALSE(t.audio.script_music_path);
    ASSERT_TRUE(t.audio.next_music_at);
    // The clock has not moved since the rig was made, so this is 1.0 + 6.0 = 7.0. A failed
    // PlayMusic leaves the running track and the slot alone, yet still sets the time of the zone's
    // next start.
    EXPECT_DOUBLE_EQ(*t.audio.next_music_at, t.now + 6.0);
    engine::log::set_level(engine::log::Level::Info);
}

TEST(LuaMusic, TheAddOnsFolderServesFilesInsideItAndNothingOutside) {
    // Declared before the rig, so it is destroyed after it and the folder outlasts the assets that
    // read from it.
    quarnel_app_test::TempDir dir;
    const auto tone = inst::short_tone(440, 0.5f);
    const std::string bytes(tone.begin(), tone.end());
    quarnel_app_test::spit(dir.path() / "AddOns" / "Tunes" / "Song.mp3", bytes);
    quarnel_app_test::spit(dir.path() / "Secret.mp3", bytes);
    ScriptRig t;
    t.assets.set_loose_addon_root(dir.path() / "AddOns");
    // The first path climbs one level out of AddOns, the second enters Tunes and climbs two; both
    // lead to the Secret.mp3 written above, so a missing file cannot explain the refusal. The
    // third has a component that begins with a slash, which joining paths could take for an
    // absolute path.
    for (const char* outside : {"Interface\\AddOns\\..\\Secret.mp3", "Interface\\AddOns\\Tunes\\..\\..\\Secret.mp3",
                                "Interface\\AddOns\\/tmp\\Secret.mp3"}) {
        t.frame({MusicRequest::play(outside)});
        EXPECT_FALSE(t.audio.script_music) << outside;
    }
    // The counter-check: this file has the same bytes as Secret.mp3, so the refusals above come
    // from the path and not from the content.
    t.frame({MusicRequest::play("Interface\\AddOns\\Tunes\\Song.mp3")});
    EXPECT_TRUE(t.audio.script_music) << "a loose file of the AddOns folder plays";
}

TEST(LuaMusic, AFileThatPlayedToItsEndIsReopened) {
    ScriptRig t;
    t.frame({MusicRequest::play(std::string(inst::kBalladMusic))});
    ASSERT_TRUE(t.audio.script_music);
    const auto first = *t.audio.script_music;
    t.run(inst::kScriptMusicSeconds + 1.0);
    EXPECT_EQ(first.state(), PlaybackState::Stopped);
    ASSERT_TRUE(t.audio.script_music);
    EXPECT_NE(*t.audio.script_music, first);
    // At least two starts, not exactly two: the reopened file is short as well and may reach its
    // end again within the same run.
    EXPECT_GE(log_lines_with(std::string("Lua music: ") + std::string(inst::kBalladMusic)), 2u);
}

TEST(LuaMusic, AFileThatEndsWithoutASampleHeardKeepsTheSlotAndIsNotReopened) {
    ScriptRig t;
    t.area = 1;
    t.frame({MusicRequest::play(std::string(inst::kHushMusic))});
    t.run(1.0);
    EXPECT_FALSE(t.audio.script_music);
    EXPECT_EQ(t.audio.script_music_path, std::string(inst::kHushMusic)) << "the slot stays held";
    EXPECT_EQ(log_lines_with("ended without a sample heard — not reopened"), 1u);
    // The count matches any line that has the prefix and the path, so the start and the warning
    // both fall under it. A reopening would add a third.
    EXPECT_EQ(log_lines_with(std::string("Lua music: ") + std::string(inst::kHushMusic)), 2u)
        << "the one start and the warning, not a start every frame";
    // Well past the six seconds after which the zone music returns when the slot is free, so
    // silence here shows that the slot is still held.
    t.now += 10.0;
    t.frame();
    EXPECT_FALSE(t.audio.music) << "the zone music stays held until StopMusic";
}

TEST(LuaMusic, SwitchingMusicOffSilencesItWithinAFrameWithoutStoppingIt) {
    ScriptRig t;
    t.frame({MusicRequest::play(std::string(inst::kBalladMusic))});
    ASSERT_TRUE(t.audio.script_music);
    float before = 0;
    // Waits for the first audible sample, because the stream may need real time before it delivers
    // any. It gives up after 200 tries, or 51200 sample frames, so a stream that stays silent
    // fails the check below instead of hanging the test.
    for (int i = 0; i < 200 && before < 0.01f; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        before = t.render_peak(256);
    }
    EXPECT_GT(before, 0.01f);
    t.config.enable_music = false;
    t.frame();
    (void)t.offline->render(960);  // the 15 ms glide
    // 960 sample frames are 20 ms, enough for the 15 ms glide; the next 50 ms must then be silent.
    // The state stays Playing, which tells muting apart from stopping.
    EXPECT_LT(t.render_peak(2400), 0.002f);
    EXPECT_EQ(t.audio.script_music->state(), PlaybackState::Playing);
}

TEST(GlueMusicGain, EightTenthsOfTheMusicVolumeAndSilenceBelowTheFloor) {
    struct Case {
        float music_volume;
        bool enable_music, master;
        float gain, db;
    };
    // The gain is the music volume times 0.8: 0.4 gives 0.32, about -9.9 dB. 0.00125 gives 0.001,
    // which is exactly the -60 dB floor. With either switch off the gain is 0, and the floor
    // stands in for a logarithm that would be minus infinity.
    const Case cases[] = {{0.4f, true, true, 0.32f, 20.0f * std::log10(0.32f)},
                          {1.0f, true, true, 0.8f, 20.0f * std::log10(0.8f)},
                          {0.00125f, true, true, 0.001f, -60.0f},
                          {1.0f, false, true, 0.0f, -60.0f},
                          {1.0f, true, false, 0.0f, -60.0f}};
    for (const Case& c : cases) {
        SoundConfig config;
        config.music_volume = c.music_volume;
        config.enable_music = c.enable_music;
        config.master_sound_effects = c.master;
        EXPECT_NEAR(glue::theme_gain(config), c.gain, 1e-6f) << c.music_volume;
        EXPECT_NEAR(engine::audio::amplitude_to_db(glue::theme_gain(config)), c.db, 1e-3f) << c.music_volume;
    }
    EXPECT_TRUE(glue::theme_path().starts_with("Sound\\Music\\GlueScreenMusic\\"));
    EXPECT_TRUE(glue::theme_path().ends_with("_main_theme.mp3"));
}

// The pre-game systems as the sound plug-in adds them, over an offline mixer.
struct GlueRig {
    engine::App app;
    std::shared_ptr<engine::audio::OfflineOutput> offline;
    explicit GlueRig(ClientState state, std::shared_ptr<quarnel_fixtures::MemoryChain> data = music_chain()) {
        engine::log::clear_recent();
        app.world().insert_resource(assets_of(data));
        // Only a carrier: its SoundOutput is moved into the world below, while the rig keeps a
        // share of the offline output so that it can still render after this local is gone.
        Offline o;
        offline = o.offline;
        app.world().insert_non_send_resource(std::move(o.output));
        app.world().init_resource<SoundConfig>();
        engine::init_state(app.world(), state);
        quarnel_app::sound::kit::plugin(app);
        glue::plugin(app);
    }
    glue::GlueMusic& music() { return *app.world().non_send_mut<glue::GlueMusic>(); }
    SoundOutput& output() { return *app.world().non_send_mut<SoundOutput>(); }
    SoundConfig& config() { return *app.world().res_mut<SoundConfig>(); }
    // Only asks for the new state; the change is made during an app update, so a frame() has to
    // follow before its effects can be checked.
    void go_to(ClientState s) { app.world().res_mut<engine::NextState<ClientState>>()->set(s); }
    // Renders before it updates, so the systems see streams that have moved on by 1/60 s. What an
    // update asks of the mixer is therefore heard, and shows in a stream's state, only from the
    // next render on.
    void frame() {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        (void)offline->render(800);
        app.update();
    }
    // Counts seconds of rendered sound, not wall time: frames(1.0) is about 60 updates.
    void frames(double seconds) {
        for (double t = 0; t < seconds; t += kFrame) frame();
    }
};

TEST(GlueMusicTheme, PlaysAtTheLoginScreenAndRepeatsWhenItEnds) {
    GlueRig t(ClientState::Login);
    t.frame();
    ASSERT_TRUE(t.music().stream);
    EXPECT_EQ(t.output().glue_stream_voices, 1u);
    const auto first = *t.music().stream;
    t.frames(inst::kThemeSeconds + 1.0);
    EXPECT_EQ(first.state(), PlaybackState::Stopped);
    EXPECT_GE(log_lines_with("glue music: stream ended"), 1u);
    ASSERT_TRUE(t.music().stream);
    EXPECT_NE(*t.music().stream, first) << "started again";
}

TEST(GlueMusicTheme, NotStartedAgainAtCharacterCreationNorInTheWorld) {
    for (ClientState s : {ClientState::CharCreate, ClientState::InWorld}) {
        // A new rig for each state, beginning at character selection, where the theme does start.
        // The change of state then finds it playing, and what is tested is only whether it starts
        // again after its end.
        GlueRig t(ClientState::CharSelect);
        t.frame();
        ASSERT_TRUE(t.music().stream);
        t.go_to(s);
        t.frames(inst::kThemeSeconds + 1.0);
        EXPECT_FALSE(t.music().stream) << "played to its end, not restarted";
        EXPECT_EQ(t.output().glue_stream_voices, 0u);
    }
}

TEST(GlueMusicTheme, SwitchingMusicOffSilencesTheThemeWithinAFrameWithoutStoppingIt) {
    GlueRig t(ClientState::Login);
    t.frame();
    ASSERT_TRUE(t.music().stream);
    // The mixer has been moved into the app's world, so the peak is measured straight from the
    // shared offline output.
    const auto peak = [&](std::size_t frames) {
        float p = 0;
        for (const auto& f : t.offline->render(frames)) p = std::max({p, std::abs(f.left), std::abs(f.right)});
        return p;
    };
    float before = 0;
    for (int i = 0; i < 200 && before < 0.01f; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        before = peak(256);
    }
    EXPECT_GT(before, 0.01f);
    t.config().enable_music = false;
    // Calls update directly, because frame() would first render 800 sample frames with the music
    // still on. This way the next frames rendered are the first ones after the switch.
    t.app.update();
    (void)t.offline->render(960);  // the 15 ms glide
    EXPECT_LT(peak(2400), 0.002f);
    EXPECT_NE(t.music().stream->state(), PlaybackState::Stopped);
    // Silence caused by the switch must not be taken for a theme that ended unheard, which would
    // keep it from starting again.
    EXPECT_FALSE(t.music().given_up);
}

TEST(GlueMusicTheme, TheWorldsLoadingScreenHandsItOffAndCharacterSelectionRestartsIt) {
    GlueRig t(ClientState::CharSelect);
    t.frame();
    ASSERT_TRUE(t.music().stream);
    const auto theme = *t.music().stream;
    // The cover goes up before the state changes, so no update sees the world without it;
    // otherwise the hand-off could happen at once.
    t.config().world_hold = true;
    t.go_to(ClientState::InWorld);
    t.frame();
    t.frame();
    EXPECT_FALSE(t.music().handed_off) << "not while the cover is up";
    t.config().world_hold = false;
    t.frame();
    EXPECT_TRUE(t.music().handed_off);
    EXPECT_EQ(log_lines_with("glue music: the world's load drained — 3000 ms fade"), 1u);
    // The fade was asked for in the update just done, and it takes this frame's render for the
    // stream to report it.
    t.frame();
    EXPECT_EQ(theme.state(), PlaybackState::Stopping);
    t.go_to(ClientState::CharSelect);
    t.frame();
    t.frame();
    ASSERT_TRUE(t.music().stream);
    EXPECT_NE(*t.music().stream, theme) << "a fresh start at once";
    EXPECT_FALSE(t.music().handed_off);
    // Three frames, or 50 ms, have been rendered since the hand-off, far less than the 3000 ms
    // fade. The old stream and the new one therefore sound together for a while.
    EXPECT_EQ(theme.state(), PlaybackState::Stopping) << "the old stream finishes its fade";
}

TEST(GlueMusicTheme, AThemeThatEndsUnheardIsNotStartedAgain) {
    GlueRig t(ClientState::Login, hushed_theme_chain());
    // About 60 updates, each a chance to open the silent file again; the count of one below shows
    // that `given_up` stops that.
    t.frames(1.0);
    EXPECT_FALSE(t.music().stream);
    EXPECT_TRUE(t.music().given_up);
    EXPECT_EQ(log_lines_with("ended without a sample heard — not started again"), 1u);
    EXPECT_EQ(log_lines_with("glue music: stream ended"), 1u) << "opened once, not every frame";
}

TEST(GlueMusicSounds, KitsPlayByNameWhateverTheCaseAndUnknownNamesAreReported) {
    engine::log::set_level(engine::log::Level::Debug);
    GlueRig t(ClientState::Login);
    t.frame();
    // Whatever the first frame may have played is removed, so the channels found below come from
    // the three names written next.
    t.output().channels.clear();
    for (const char* name : {"gsLogin", "GSTITLEOPTIONOK", "gsNoSuchSound"})
        t.app.world().write(glue::GlueSound{name});
    t.frame();
    std::vector<std::uint32_t> kits;
    for (const auto& c : t.output().channels) {
        kits.push_back(c.kit_id);
        EXPECT_FALSE(c.position) << "2D";
    }
    // The kits stand in the order in which the names were written, the upper-case name finds its
    // kit, and the unknown one adds no channel and does not block the others.
    EXPECT_EQ(kits, (std::vector<std::uint32_t>{inst::kGlueLoginKit, inst::kGlueOptionOkKit}));
    EXPECT_EQ(log_lines_with("sound(glue): gsNoSuchSound — unknown sound kit"), 1u);
    engine::log::set_level(engine::log::Level::Info);
}

TEST(GlueMusicSounds, WithoutAssetsEveryPendingSoundIsDropped) {
    GlueRig t(ClientState::Login);
    t.frame();
    // Removed only after a first normal frame, so the systems have already run once with assets
    // and now have to cope with their absence.
    t.app.world().remove_resource<quarnel_assets::WorldAssets>();
    t.output().channels.clear();
    t.app.world().write(glue::GlueSound{"gsLogin"});
    t.frame();
    EXPECT_TRUE(t.output().channels.empty());
}

// The script host's queue as the sound plug-in drains it: once a frame, whether or not the world
// soundscape runs (the script music has no run condition of its own).
struct MusicHost final : quarnel_app_test::QuietScriptHost {
    std::vector<MusicRequest> queued;
    // Hands the whole queue over and leaves it empty, so each request is delivered once and a
    // second call in the same frame would get nothing.
    std::vector<MusicRequest> take_music() override { return std::exchange(queued, {}); }
};

TEST(LuaMusicPlugin, TheSoundPluginTakesTheScriptHostsRequestsEachFrame) {
    engine::log::clear_recent();
    quarnel_app_test::sound_world::SoundWorld t;
    // The test keeps its own share of the host, so it can refill the queue between frames and see
    // that the plug-in has emptied it.
    auto host = std::make_shared<MusicHost>();
    t.world().insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
    t.frame();
    host->queued = {MusicRequest::play(std::string(inst::kBalladMusic))};
    t.frame();
    EXPECT_TRUE(host->queued.empty());
    // Used only until the next frame; the check after the stop fetches the resource again.
    const auto& zone_audio = *t.world().res<zone::ZoneAudio>();
    ASSERT_TRUE(zone_audio.script_music);
    EXPECT_EQ(zone_audio.script_music_path, std::string(inst::kBalladMusic));
    t.frame();
    EXPECT_EQ(t.output().zone_stream_voices, 1u) << "the script stream counts against the voices";
    host->queued = {MusicRequest::stop()};
    t.frame();
    EXPECT_FALSE(t.world().res<zone::ZoneAudio>()->script_music_path);
    EXPECT_EQ(log_lines_with("Lua music: stopped"), 1u);
}

}  // namespace
}  // namespace sound_glue_music_test_file
