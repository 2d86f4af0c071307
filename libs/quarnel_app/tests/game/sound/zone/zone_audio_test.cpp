// The zone audio over the fixture installation's sound tables and tones, rendered by the offline
// mixer: time of day, silences, the intro rule, the music slot across place changes, holds and
// server requests, and the ambience bed's choice, crossfade and background opening.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/audio/decode.hpp"
#include "engine/audio/offline_backend.hpp"
#include "engine/core/log.hpp"
#include "engine/core/task_pool.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/game/sound/weather.hpp"
#include "quarnel_app/game/sound/zone/area_sounds.hpp"
#include "quarnel_app/game/sound/zone/zone_audio.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/area_sound.hpp"
#include "quarnel_formats/sound_entries.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"
#include "quarnel_app/tests/game/sound/failing_source.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/sound_tables.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace sound_zone_zone_audio_test {
namespace {

namespace inst = quarnel_fixtures::installation;
namespace zone = quarnel_app::sound::zone;
using engine::audio::PlaybackState;
using quarnel_app::sound::SoundConfig;
using quarnel_app::sound::SoundOutput;
using quarnel_fixtures::log_lines_with;
using quarnel_fixtures::NamedBytes;
using zone::ZoneFrame;

// Drives the zone audio frame by frame with made-up clock times and checks the music slot, the
// ambience bed and the log. Most tests use a Rig, which owns tables, kits, files, mixer and an I/O
// pool and passes them to drive_zone_audio along with a ZoneFrame that describes the place. Sound
// advances only when a test renders, and a new bed is opened on the pool, so it takes over in a
// later frame than the one that asked for it. The last tests run the zone and server-sound systems
// inside an app, where resources and messages take the place of direct calls.
constexpr std::uint32_t kZone = 1, kShore = 2;
// Minutes since midnight: 720 is noon, 0 is midnight itself.
constexpr std::uint32_t kDay = 720, kNight = 0;

std::shared_ptr<quarnel_fixtures::MemoryChain> installation_chain() {
    // The archives are read once; each call below builds a new chain from the kept bytes, so a
    // test may change its own.
    static const std::vector<NamedBytes> tables_and_tones = [] {
        std::vector<NamedBytes> all;
        for (auto& a : inst::archives())
            if (a.name == "dbc.MPQ" || a.name == "sound.MPQ")
                for (auto& f : a.files)
                    if (f.name != "(listfile)") all.emplace_back(f.name, f.data);
        return all;
    }();
    return std::make_shared<quarnel_fixtures::MemoryChain>(tables_and_tones);
}

// The hut's main room as the WMO area row gives it: its own bed, the zone's music.
constexpr quarnel_app::sound::interior::InteriorSounds kHut{inst::kHutPreset, 0, inst::kHutAmbience, 0, 0};

// Only the clock, area and minute vary; the step stays at a sixtieth of a second even when tests
// jump by many seconds, since the rules tested here compare times in `now`.
ZoneFrame at(double now, std::optional<std::uint32_t> area = kZone, std::uint32_t minute = kDay) {
    ZoneFrame f;
    f.now = now;
    f.dt = 1.0 / 60.0;
    f.area = area;
    f.minute_of_day = minute;
    return f;
}

// The installation's tables and kits, an offline mixer and a one-thread I/O pool.
struct Rig {
    std::shared_ptr<quarnel_fixtures::MemoryChain> data = installation_chain();
    // Built from `data`, so it must be declared after it: members are initialised in declaration
    // order. The pointer shares ownership of the MemoryChain while pointing at the chain inside.
    quarnel_assets::WorldAssets assets{std::shared_ptr<const quarnel_formats::chain::Chain>(data, &data->chain())};
    quarnel_formats::area_sound::AreaSoundCatalog areas;
    quarnel_app::sound::kit::SoundKits kits;
    SoundOutput output;
    SoundConfig config;
    // One thread only, so that a single blocked task is enough to hold back every later one.
    engine::TaskPool io{engine::TaskPoolConfig{"zone-test-io", 1, {}, {}}};
    zone::ZoneAudio audio;
    std::shared_ptr<engine::audio::OfflineOutput> offline;

    Rig() {
        engine::log::clear_recent();
        auto area_catalog = quarnel_formats::area_sound::load_area_sound_catalog(data->chain());
        EXPECT_TRUE(area_catalog);
        areas = std::move(*area_catalog);
        auto kit_catalog = quarnel_formats::sound_entries::load_sound_kit_catalog(data->chain());
        EXPECT_TRUE(kit_catalog);
        kits.catalog = std::move(*kit_catalog);
        auto out = std::make_unique<quarnel_app::sound::mixer::OfflineMixerOutput>(48000);
        // Taken before the output is moved into the mixer, since the tests still need it
        // afterwards to render.
        offline = out->output();
        auto mixer = quarnel_app::sound::mixer::Mixer::create(std::move(out));
        EXPECT_TRUE(mixer);
        output.mixer.emplace(std::move(*mixer));
    }
    zone::ZoneServices services() { return {areas, kits, assets, output, config, io}; }
    void frame(const ZoneFrame& f) {
        auto s = services();
        zone::drive_zone_audio(audio, s, f);
    }
    // Keeps the one I/O thread busy until `release_io`, so that a bed begun meanwhile is still
    // opening when its frame ends, however fast the machine.
    std::promise<void> io_gate;
    std::optional<engine::Task<void>> io_blocker;
    void hold_io() {
        // A promise can be fulfilled just once, so each hold needs a new one.
        io_gate = {};
        io_blocker.emplace(io.spawn([gate = io_gate.get_future().share()] { gate.wait(); }));
    }
    void release_io() {
        // Opens the gate, then waits for the blocker to finish, polling each millisecond for about
        // five seconds at most. Beds queued behind it may then open.
        io_gate.set_value();
        for (int i = 0; i < 5000 && io_blocker && !io_blocker->finished(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        io_blocker.reset();
    }
    // The background open of the bed has finished (its result not yet taken).
    void bed_opened() {
        // Returns at once when no bed is opening. The frame that follows takes the result, so
        // tests can look at the state in between.
        for (int i = 0; i < 5000 && audio.opening_bed && !audio.opening_bed->task.finished(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(!audio.opening_bed || audio.opening_bed->task.finished());
    }
    // A frame, then the bed it began to open handed over in the next one.
    void frame_with_bed(const ZoneFrame& f) {
        // Both frames carry the same time and place, so the second one only hands the bed over and
        // any fade starts at that time.
        frame(f);
        bed_opened();
        frame(f);
    }
    void render(std::size_t frames) { (void)offline->render(frames); }
    // Renders until the sound has ended, giving the decoding thread time between blocks.
    void play_out(const engine::audio::StreamHandle& h) {
        // The limit is 2000 blocks of 1024 frames, about 43 seconds of sound at 48000 frames a
        // second. The pause before each block lets decoding keep up with rendering that is faster
        // than real time.
        for (int i = 0; i < 2000 && h.state() != PlaybackState::Stopped; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            render(1024);
        }
        ASSERT_EQ(h.state(), PlaybackState::Stopped);
    }
};

// Day runs from minute 330 (5:30) through 1259, and night starts at 1260 (21:00). The cases sit on
// both sides of each edge.
TEST(ZoneAudioTime, MinuteOfDaySelectsTheDayOrNightColumns) {
    struct Case {
        std::uint32_t minute, night, music, bed;
    };
    const Case cases[] = {{329, 1, inst::kHollowMusicNightKit, inst::kHollowBedNightKit},
                          {330, 0, inst::kHollowMusicDayKit, inst::kHollowBedDayKit},
                          {1259, 0, inst::kHollowMusicDayKit, inst::kHollowBedDayKit},
                          {1260, 1, inst::kHollowMusicNightKit, inst::kHollowBedNightKit}};
    for (const Case& c : cases) {
        EXPECT_EQ(zone::day_night(c.minute), c.night) << c.minute;
        Rig t;
        // Marked as played at 0 and asked again at 1, the intro is still within its delay, so the
        // slot takes the track whose day or night column is under test.
        t.audio.intro_played_at[inst::kHollowIntro] = 0;  // the intro waits out its delay
        t.frame(at(1, kZone, c.minute));
        EXPECT_EQ(t.audio.music_sound, c.music) << c.minute;
        EXPECT_EQ(t.audio.ambience_kit, c.bed) << c.minute;
    }
}

TEST(ZoneAudioSilence, DrawsBetweenTheRowsBoundsFromOneFixedSeed) {
    quarnel_formats::area_sound::ZoneMusicEntry row;
    row.silence_min_day = 5000, row.silence_max_day = 5000;  // equal: exactly that
    row.silence_min_night = 9000, row.silence_max_night = 2000;  // inverted: the minimum
    std::uint32_t rng = zone::ZoneAudio{}.silence_rng;
    EXPECT_EQ(rng, 0x12345677u);
    EXPECT_EQ(zone::silence_ms(row, 0, rng), 5000u);
    EXPECT_EQ(zone::silence_ms(row, 1, rng), 9000u);
    // Equal and inverted bounds leave the generator untouched, so such rows do not shift the
    // silences drawn later for other rows.
    EXPECT_EQ(rng, 0x12345677u) << "no draw without a range";
    // The widest upper bound: the computed silence must not wrap round to below the minimum.
    row.silence_max_day = 0xffffffffu;
    std::uint32_t wide = rng;
    EXPECT_GE(zone::silence_ms(row, 0, wide), 5000u);

    // Two fresh starts hear the same silences after the zone's track ends.
    const auto silences = [] {
        // Each run starts with a new Rig and thus with the same seed.
        Rig t;
        t.audio.intro_played_at[inst::kHollowIntro] = 0;
        std::vector<double> out;
        for (int i = 0; i < 3; ++i) {
            const double now = 10.0 + 1000.0 * i;
            // Makes the next start due in this very frame, whatever silence the round before had
            // scheduled.
            t.audio.next_music_at = now;  // the pending start
            t.frame(at(now));
            // A failed start returns a short list, which the size check after the call reports.
            if (!t.audio.music) return out;
            t.play_out(*t.audio.music);
            // The frame one second later notices the ended track and schedules the next.
            // Subtracting that frame's time leaves the bare silence.
            t.frame(at(now + 1));
            if (!t.audio.next_music_at) return out;
            out.push_back(*t.audio.next_music_at - (now + 1));
        }
        return out;
    };
    const auto first = silences();
    ASSERT_EQ(first.size(), 3u);
    for (double s : first) {
        // The zone's row allows 20 to 60 seconds; the clock runs in seconds while the row holds
        // milliseconds.
        EXPECT_GE(s, 20.0);
        EXPECT_LE(s, 60.0);
    }
    // Different values show that the generator moves on between draws, and the equal second run
    // shows that the sequence itself is fixed.
    EXPECT_NE(first[0], first[1]);
    EXPECT_EQ(silences(), first);
}

// The intro is stamped 0 on arrival. A return at 60 is inside the 180-second delay and gets the
// track, which leaves the stamp alone; a return at 180 is exactly on the bound and gets the intro
// again.
TEST(ZoneAudioMusic, TheIntroPlaysOnArrivalAndAgainOnlyAfterItsDelay) {
    Rig t;
    t.frame(at(0));
    EXPECT_EQ(t.audio.music_sound, inst::kHollowIntroKit);
    EXPECT_EQ(t.audio.intro_played_at.at(inst::kHollowIntro), 0.0);
    // Away and back within the three minutes of MinDelayMinutes: the track at once.
    t.frame(at(30, std::nullopt));
    EXPECT_FALSE(t.audio.music);
    // Leaving clears the music id too, so coming back counts as new music and not as the same one
    // going on.
    EXPECT_EQ(t.audio.music_id, 0u);
    t.frame(at(60));
    EXPECT_EQ(t.audio.music_sound, inst::kHollowMusicDayKit);
    EXPECT_EQ(t.audio.intro_played_at.at(inst::kHollowIntro), 0.0);
    // After the delay the intro again.
    t.frame(at(150, std::nullopt));
    t.frame(at(180));
    EXPECT_EQ(t.audio.music_sound, inst::kHollowIntroKit);
    EXPECT_EQ(t.audio.intro_played_at.at(inst::kHollowIntro), 180.0);
}

TEST(ZoneAudioMusic, TheSameMusicIdKeepsTheTrackWhateverTheIntro) {
    // Names the zone's music but another intro, 77, so a restart caused by comparing intros would
    // show.
    const quarnel_app::sound::interior::InteriorSounds same_music_other_intro{0, 0, 0, inst::kHollowZoneMusic, 77};
    struct Case {
        const char* name;
        ZoneFrame next;
    };
    ZoneFrame shore = at(5, kShore), inside = at(5);
    inside.interior = same_music_other_intro;
    for (const Case& c : {Case{"the shore", shore}, Case{"an interior naming the same music", inside}}) {
        Rig t;
        t.frame(at(0));
        ASSERT_TRUE(t.audio.music) << c.name;
        // A copy of the handle, to tell the same playback from a new start of the same sound.
        const auto playing = *t.audio.music;
        t.frame(c.next);
        ASSERT_TRUE(t.audio.music) << c.name;
        EXPECT_EQ(*t.audio.music, playing) << c.name;
        // One start line in all: the track was neither restarted nor replaced.
        EXPECT_EQ(log_lines_with("zone music: Sound"), 1u) << c.name;
    }
}

TEST(ZoneAudioMusic, ACinematicCutsTheMusicWhichResumesThreeSecondsAfter) {
    Rig t;
    t.frame(at(0));
    ASSERT_TRUE(t.audio.music);
    // Copied because the cut empties the slot, and the state is still to be checked after that.
    const auto cut = *t.audio.music;
    t.config.music_suppressed = true;
    t.frame(at(1));
    EXPECT_FALSE(t.audio.music);
    // The stop takes effect as the mixer renders. Being fully stopped after 256 frames, about 5
    // ms, means there was no audible fade.
    t.render(256);
    EXPECT_EQ(cut.state(), PlaybackState::Stopped);
    EXPECT_EQ(log_lines_with("zone music: cut for a cinematic"), 1u);
    t.config.music_suppressed = false;
    // The three seconds count from the first frame without the cinematic: 10 + 3 = 13, so nothing
    // plays at 12.9.
    t.frame(at(10));
    EXPECT_EQ(log_lines_with("zone music: resumes in 3.0s"), 1u);
    t.frame(at(12.9));
    EXPECT_FALSE(t.audio.music);
    t.frame(at(13));
    ASSERT_TRUE(t.audio.music);
    // The track and not the intro, which was stamped 0 and is still within its delay at 13.
    EXPECT_EQ(t.audio.music_sound, inst::kHollowMusicDayKit);
    EXPECT_FALSE(t.audio.next_music_at);
}

TEST(ZoneAudioMusic, WithoutDelayTheNextTrackStartsInTheFrameTheLastEnded) {
    for (const bool no_delay : {false, true}) {
        Rig t;
        t.config.zone_music_no_delay = no_delay;
        t.frame(at(0));
        ASSERT_TRUE(t.audio.music);
        const auto intro = *t.audio.music;
        t.play_out(intro);
        // The first frame after the intro ended. Normally it empties the slot and schedules a
        // start after a silence; with no_delay it starts the next track itself and schedules
        // nothing.
        t.frame(at(2));
        EXPECT_EQ(t.audio.music.has_value(), no_delay);
        EXPECT_EQ(t.audio.next_music_at.has_value(), !no_delay);
        if (no_delay) {
            EXPECT_EQ(t.audio.music_sound, inst::kHollowMusicDayKit);
        }
    }
}

TEST(ZoneAudioMusic, AFileThatFailsIsWarnedOncePerPathAndReadAgainAtEveryTry) {
    Rig t;
    // Copies a working kit and changes only its id and path, so any failure below comes from the
    // file.
    const auto kit_with_file = [&](std::uint32_t id, std::string path) {
        auto kit = t.kits.catalog.kits.at(inst::kHollowMusicDayKit);
        kit.id = id;
        kit.files.at(0).path = std::move(path);
        t.kits.catalog.kits.emplace(id, kit);
    };
    kit_with_file(4242, "Sound\\Music\\Late.mp3");
    // Each try fails, yet the path is warned about only once; otherwise a missing file would fill
    // the log.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(zone::start_music_stream(t.audio, t.output, t.kits, t.assets, t.config, 4242));
    EXPECT_EQ(log_lines_with("zone music: Sound\\Music\\Late.mp3 — "), 1u);
    EXPECT_FALSE(t.audio.music);

    // Music comes from the archives only: a loose file of the AddOns folder does not stand in for it.
    auto tone = t.data->chain().read(inst::kMusicTone);
    ASSERT_TRUE(tone);
    quarnel_app_test::TempDir loose;
    std::filesystem::create_directories(loose.path() / "Tune");
    // A real tone is written, so the refusal further down cannot be blamed on undecodable bytes.
    std::ofstream(loose.path() / "Tune" / "Song.mp3", std::ios::binary)
        .write(reinterpret_cast<const char*>(tone->data()), static_cast<std::streamsize>(tone->size()));
    t.assets.set_loose_addon_root(loose.path());
    // Shows that the general reader does find the loose file, so the failure that follows is the
    // music path's own rule.
    ASSERT_TRUE(t.assets.read_file_or_loose("Interface\\AddOns\\Tune\\Song.mp3")) << "the loose file is there";
    kit_with_file(4243, "Interface\\AddOns\\Tune\\Song.mp3");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(zone::start_music_stream(t.audio, t.output, t.kits, t.assets, t.config, 4243));
    EXPECT_EQ(log_lines_with("zone music: Interface\\AddOns\\Tune\\Song.mp3 — "), 1u);
    EXPECT_FALSE(t.audio.music);

    // Every try reads the file again: once the archives hold it, the path that failed plays.
    quarnel_fixtures::MemoryChain patched({{"Sound\\Music\\Late.mp3", *tone}});
    // Swaps the archives under the same assets. A remembered failure would keep kit 4242 silent,
    // so this shows that the warning is remembered but the failure is not.
    t.assets.chain = patched.shared();
    EXPECT_TRUE(zone::start_music_stream(t.audio, t.output, t.kits, t.assets, t.config, 4242));
    EXPECT_TRUE(t.audio.music);
    EXPECT_EQ(t.audio.music_sound, 4242u);
    EXPECT_EQ(log_lines_with("zone music: Sound\\Music\\Late.mp3 — "), 1u) << "still warned once";

    // Held while script music owns the slot.
    t.audio.script_music_path = "Interface\\Music.mp3";
    // The kit is a good one, so the refusal comes from the script music alone.
    EXPECT_FALSE(zone::start_music_stream(t.audio, t.output, t.kits, t.assets, t.config, inst::kHollowMusicDayKit));
}

TEST(ZoneAudioBed, TheChoiceFollowsItsRules) {
    using zone::AmbiencePlace;
    // Taken from a separate Rig, so the one used below keeps its ghost kit.
    auto ghostless = Rig().kits.catalog;
    ghostless.ghost_kit.reset();
    Rig t;
    const auto& kits = t.kits.catalog;
    struct Case {
        const char* name;
        AmbiencePlace place;
        bool with_ghost_kit;
        zone::AmbienceChoice want;
    };
    // The order of precedence is ghost, water, weather outdoors, the interior's bed, then the
    // area's. A ghost without a ghost kit gets silence, not the area's bed. Inside a WMO group
    // rain is ignored, and a place without an interior bed falls back to the area. The second
    // value is true for the ghost and under-water beds alone.
    const Case cases[] = {
        {"a ghost under water", {true, true, inst::kRainKit, false, kZone, kHut, 0}, true, {inst::kGhostBedKit, true}},
        {"a ghost without the kit", {true, false, 0, false, kZone, {}, 0}, false, {0, false}},
        {"no local player skips the ghost rule", {std::nullopt, false, 0, false, kZone, {}, 0}, true, {inst::kHollowBedDayKit, false}},
        {"under water", {false, true, inst::kRainKit, false, kZone, {}, 0}, true, {inst::kUnderwaterBedKit, true}},
        {"rain outdoors", {false, false, inst::kRainKit, false, kZone, kHut, 0}, true, {inst::kRainKit, false}},
        {"rain inside a WMO group: the interior's bed", {false, false, inst::kRainKit, true, kZone, kHut, 0}, true, {inst::kHutBedKit, false}},
        {"rain inside a WMO group without an interior bed", {false, false, inst::kRainKit, true, kShore, {}, 0}, true, {inst::kPondBedKit, false}},
        {"the area's night bed", {false, false, 0, false, kZone, {}, 1}, true, {inst::kHollowBedNightKit, false}},
        {"nowhere", {false, false, 0, false, std::nullopt, {}, 0}, true, {0, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zone::choose_ambience(c.place, t.areas, c.with_ghost_kit ? kits : ghostless), c.want) << c.name;
}

TEST(ZoneAudioBed, WaterCutsAtOnceAndEveryOtherChangeCrossfades) {
    Rig t;
    t.frame_with_bed(at(0));
    ASSERT_TRUE(t.audio.ambience);
    EXPECT_EQ(log_lines_with("ambience: Sound\\Ambience\\ZoneAmbience\\HollowDay.wav"), 1u);
    struct Step {
        const char* name;
        ZoneFrame frame;
        std::uint32_t kit, fade_ms;
    };
    // The steps lie ten seconds apart, so every five-second fade is over before the next change.
    ZoneFrame under = at(20), out_of_water = at(30), night = at(40, kZone, kNight), rain = at(50, kZone, kNight),
              inside = at(60, kZone, kNight);
    under.eye_under_water = true;
    rain.weather_kit = inst::kRainKit;
    // It still rains, so this step also shows that going inside ends the weather's bed.
    inside.weather_kit = inst::kRainKit;
    inside.inside_wmo_group = true;
    inside.interior = kHut;
    const Step steps[] = {{"into the water", under, inst::kUnderwaterBedKit, 0},
                          {"out of the water", out_of_water, inst::kHollowBedDayKit, 0},
                          {"nightfall", night, inst::kHollowBedNightKit, 5000},
                          {"rain", rain, inst::kRainKit, 5000},
                          {"into the hut", inside, inst::kHutBedKit, 5000}};
    for (const Step& s : steps) {
        const auto old = *t.audio.ambience;
        // Blocking the pool before the frame guarantees that the new bed is still opening when the
        // checks run.
        t.hold_io();
        t.frame(s.frame);
        t.release_io();
        ASSERT_TRUE(t.audio.opening_bed) << s.name;
        EXPECT_EQ(t.audio.ambience_kit, s.kit) << s.name;
        // The fade is settled when the opening begins. Leaving the water is a cut as well,
        // although the bed chosen is an ordinary one.
        EXPECT_EQ(t.audio.opening_bed->fade_ms, s.fade_ms) << s.name;
        ASSERT_TRUE(t.audio.ambience) << s.name << ": the old bed plays until the new one is ready";
        EXPECT_EQ(*t.audio.ambience, old) << s.name;
        t.bed_opened();
        t.frame(s.frame);
        ASSERT_TRUE(t.audio.ambience) << s.name;
        EXPECT_NE(*t.audio.ambience, old) << s.name;
        t.render(256);
        // After a cut or during a fade the old bed is on its way out, so the check accepts both
        // Stopping and Stopped.
        EXPECT_NE(old.state(), PlaybackState::Playing) << s.name;
        if (s.fade_ms == 0) {
            EXPECT_FALSE(t.audio.ambience_fade) << s.name;
        } else {
            ASSERT_TRUE(t.audio.ambience_fade) << s.name;
            // The ramp starts at the frame that hands the bed over, which here has the same time
            // as the frame that asked for it. The 5000 ms are kept as 5.0 seconds.
            EXPECT_EQ(t.audio.ambience_fade->first, s.frame.now) << s.name;
            EXPECT_EQ(t.audio.ambience_fade->second, 5.0) << s.name;
        }
    }
    // The ramp ends after its five seconds.
    ZoneFrame later = inside;
    // The last change was at 60, so the ramp covers 64.9 and is gone at exactly 65.0.
    later.now = 64.9;
    t.frame(later);
    EXPECT_TRUE(t.audio.ambience_fade);
    later.now = 65.0;
    t.frame(later);
    EXPECT_FALSE(t.audio.ambience_fade);
}

using quarnel_app_test::FailingSource;

// Plays a stream that opens well and then fails while decoding, with the given text as its error.
engine::audio::StreamHandle failing_stream(Rig& t, std::string why) {
    auto bytes = t.assets.read_file_or_loose(inst::kStingerTone);
    EXPECT_TRUE(bytes);
    auto source = std::make_unique<FailingSource>(std::move(*bytes), std::move(why));
    auto* raw = source.get();
    auto data = engine::audio::open_stream(std::move(source));
    EXPECT_TRUE(data) << data.error().to_string();
    // Armed only after opening, because a source that failed earlier would make open_stream itself
    // fail. The raw pointer stays usable since the source has moved into the stream data and still
    // lives there.
    raw->armed = true;
    auto played = t.output.mixer->play_stream(std::move(*data));
    EXPECT_TRUE(played);
    return *played;
}

TEST(ZoneAudioBed, ABedThatStopsMidPlayIsReportedWithItsOwnErrorAndReopened) {
    Rig t;
    t.frame_with_bed(at(0));
    ASSERT_TRUE(t.audio.ambience);
    // A bed stopped without an error.
    auto bed = *t.audio.ambience;
    bed.stop(engine::audio::Tween::immediate());
    t.render(256);
    ASSERT_EQ(bed.state(), PlaybackState::Stopped);
    t.hold_io();
    t.frame(at(1));
    t.release_io();
    EXPECT_EQ(log_lines_with("ambience: kit 1004 stopped mid-play — no error reported"), 1u);
    EXPECT_FALSE(t.audio.ambience);
    // The pool is held during the frame, so the reopening can be seen before it completes.
    ASSERT_TRUE(t.audio.opening_bed) << "the same frame opens it again";
    EXPECT_EQ(t.audio.ambience_kit, inst::kHollowBedDayKit);
    // A bed whose decoding fails, beside another stream that fails first: each keeps its own error.
    const auto other = failing_stream(t, "the other stream's error");
    // This stream fails first and its error is left waiting in the mixer, so taking simply the
    // oldest error would report the wrong one.
    t.play_out(other);
    // Drops the bed still being opened, so the next frame has to begin an opening of its own.
    t.audio.opening_bed.reset();
    t.audio.ambience = failing_stream(t, "the disk went away");
    t.play_out(*t.audio.ambience);
    t.hold_io();
    t.frame(at(2));
    t.release_io();
    EXPECT_EQ(log_lines_with("ambience: kit 1004 stopped mid-play — decoding the stream: "), 1u);
    EXPECT_EQ(log_lines_with("the disk went away"), 1u);
    EXPECT_EQ(log_lines_with("the other stream's error"), 0u);
    EXPECT_TRUE(t.audio.opening_bed) << "no bed was opening: the same frame opens one again";
    // The bed's report took only its own error; the other is still there under its handle.
    const auto left = t.output.mixer->take_stream_error(other);
    ASSERT_TRUE(left);
    EXPECT_NE(left->to_string().find("the other stream's error"), std::string::npos);
}

TEST(ZoneAudioHold, ALoadingCoverWhileABedOpensCancelsItAndStartsAfresh) {
    Rig t;
    t.frame_with_bed(at(0));
    ASSERT_TRUE(t.audio.ambience);
    const auto playing = *t.audio.ambience;
    const auto music = *t.audio.music;
    t.hold_io();
    t.frame(at(5, kZone, kNight));
    ASSERT_TRUE(t.audio.opening_bed);
    // The playing bed and the music are counted, while the bed still opening is not a voice yet.
    EXPECT_EQ(zone::stream_voices(t.audio), 2u);
    t.config.world_hold = true;
    t.frame(at(6, kZone, kNight));
    t.release_io();
    EXPECT_FALSE(t.audio.opening_bed);
    EXPECT_FALSE(t.audio.ambience);
    EXPECT_FALSE(t.audio.music);
    // With the area and the music id forgotten, the first frame after the cover is treated as an
    // arrival.
    EXPECT_FALSE(t.audio.last_area);
    EXPECT_EQ(t.audio.music_id, 0u);
    EXPECT_EQ(zone::stream_voices(t.audio), 0u);
    EXPECT_EQ(log_lines_with("sound: world soundscape stopped (loading cover)"), 1u);
    t.render(256);
    // 256 frames are about 5 ms of the 250 ms fade, so both sounds must still be fading.
    EXPECT_EQ(playing.state(), PlaybackState::Stopping) << "a 250 ms fade";
    EXPECT_EQ(music.state(), PlaybackState::Stopping);
    t.frame(at(7, kZone, kNight));
    EXPECT_EQ(log_lines_with("sound: world soundscape stopped"), 1u) << "nothing left to stop";
    // After the screen the place starts over: its bed opens again and its music plays at once,
    // the intro being within its delay.
    t.config.world_hold = false;
    t.hold_io();
    t.frame(at(8, kZone, kNight));
    t.release_io();
    ASSERT_TRUE(t.audio.opening_bed);
    EXPECT_EQ(t.audio.ambience_kit, inst::kHollowBedNightKit);
    EXPECT_EQ(t.audio.music_sound, inst::kHollowMusicNightKit);
}

TEST(ZoneAudioHold, LeavingTheWorldStopsTheScriptMusicToo) {
    Rig t;
    t.frame_with_bed(at(0));
    t.audio.script_music_path = "Interface\\Music.mp3";
    // Called directly and with no frame after it, so the slots must be empty as soon as it
    // returns.
    zone::leave_world_audio(t.audio);
    EXPECT_FALSE(t.audio.music || t.audio.ambience || t.audio.script_music_path);
    EXPECT_EQ(log_lines_with("sound: world soundscape stopped (left world)"), 1u);
    // Keeping the stamps means that an intro heard shortly before is not repeated on entering the
    // next world.
    EXPECT_EQ(t.audio.intro_played_at.size(), 1u) << "intros are remembered across worlds";
}

// zone_audio in an app: nothing at all happens until the tables, the kits, the files and the pools
// are there, not even the holds are followed.
TEST(ZoneAudioSystem, WaitsForTablesKitsFilesAndPools) {
    enum class Missing { Areas, Kits, Assets, Pools, Nothing };
    // Each turn leaves out one resource; the last leaves out none and proves that the set-up does
    // work when complete.
    for (const Missing missing : {Missing::Areas, Missing::Kits, Missing::Assets, Missing::Pools, Missing::Nothing}) {
        Rig rig;
        engine::App app;
        auto& w = app.world();
        w.insert_resource(zone::ZoneAudio{});
        SoundConfig config;
        // The suppressed music gives the system something to notice: cinematic_seen turns true
        // once it really runs. It also keeps the music slot empty in the complete case.
        config.music_suppressed = true;
        w.insert_resource(config);
        w.insert_non_send_resource(std::move(rig.output));
        if (missing != Missing::Areas) w.insert_resource(zone::AreaSounds{std::move(rig.areas)});
        if (missing != Missing::Kits) w.insert_resource(std::move(rig.kits));
        if (missing != Missing::Assets) w.insert_resource(std::move(rig.assets));
        if (missing != Missing::Pools) w.init_resource<engine::TaskPools>();
        w.insert_resource(quarnel_world::terrain::CurrentArea{kZone});
        app.add_systems(engine::Update, engine::system<&zone::zone_audio>("zone_audio"));
        app.update();
        const auto& audio = *w.res<zone::ZoneAudio>();
        EXPECT_EQ(audio.cinematic_seen, missing == Missing::Nothing) << int(missing);
        EXPECT_EQ(audio.last_area.has_value(), missing == Missing::Nothing) << int(missing);
        EXPECT_FALSE(audio.music) << "held by the cinematic";
    }
}

// server_sounds in an app of its own, over the rig's resources.
struct ServerRig {
    engine::App app;
    // The local Rig only supplies parts. Its offline output is shared and kept, so the mixer can
    // still be rendered after the Rig is gone.
    ServerRig() {
        Rig rig;
        auto& w = app.world();
        w.insert_resource(zone::ZoneAudio{});
        w.insert_resource(std::move(rig.kits));
        w.insert_resource(std::move(rig.assets));
        w.insert_resource(SoundConfig{});
        w.insert_resource(quarnel_app::sound::AudioListener{});
        w.insert_non_send_resource(std::move(rig.output));
        offline = rig.offline;
        app.add_message<quarnel_app::net::ServerSoundMessage>();
        app.add_systems(engine::Update, engine::system<&zone::server_sounds>("server_sounds"));
    }
    void send(quarnel_app::net::ServerSoundMessage m) {
        // The message is written before the update, so its effect can be checked as soon as this
        // returns.
        app.world().write(m);
        app.update();
    }
    zone::ZoneAudio& audio() { return *app.world().res_mut<zone::ZoneAudio>(); }
    SoundOutput& output() { return *app.world().non_send_mut<SoundOutput>(); }
    std::shared_ptr<engine::audio::OfflineOutput> offline;
};

TEST(ZoneServerSounds, MusicAndSoundsAsTheServerAsks) {
    using quarnel_app::net::ServerSoundKind;
    ServerRig t;
    t.send({std::nullopt, inst::kHollowMusicDayKit, ServerSoundKind::PlayMusic});
    ASSERT_TRUE(t.audio().music);
    // A copy of the handle: the repeated request must leave this playback running, while another
    // sound id must replace it.
    const auto first = *t.audio().music;
    t.send({std::nullopt, inst::kHollowMusicDayKit, ServerSoundKind::PlayMusic});
    EXPECT_EQ(*t.audio().music, first) << "the sound already playing is ignored";
    t.send({std::nullopt, inst::kHollowMusicNightKit, ServerSoundKind::PlayMusic});
    EXPECT_NE(*t.audio().music, first);
    EXPECT_EQ(t.audio().music_sound, inst::kHollowMusicNightKit);

    const engine::Entity chest = t.app.world().spawn(engine::Transform::from_translation({3.0f, 0.0f, 4.0f}));
    t.send({chest, inst::kExplorationKit, ServerSoundKind::PlayObjectSound});
    t.send({std::nullopt, inst::kExplorationKit, ServerSoundKind::PlaySound});
    const auto& channels = t.output().channels;
    // Two entries although music plays too: music has its own slot and takes no channel.
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_EQ(channels[0].source, chest);
    EXPECT_EQ(channels[0].voice_kind, quarnel_app::sound::kit::VoiceKind::ObjectSound);
    // The object's sound is placed in the world and tied to its entity; the plain one has no
    // position.
    EXPECT_TRUE(channels[0].position);
    EXPECT_FALSE(channels[1].position);
    EXPECT_EQ(channels[1].voice_kind, quarnel_app::sound::kit::VoiceKind::Plain);
    // An id without a kit is logged and starts nothing.
    t.send({std::nullopt, 999999, ServerSoundKind::PlaySound});
    EXPECT_EQ(log_lines_with("server sound 999999: "), 1u);
}

TEST(ZoneServerSounds, MessagesUnderTheLoadingCoverAreDropped) {
    using quarnel_app::net::ServerSoundKind;
    ServerRig t;
    t.app.world().res_mut<SoundConfig>()->world_hold = true;
    t.send({std::nullopt, inst::kHollowMusicDayKit, ServerSoundKind::PlayMusic});
    t.app.world().res_mut<SoundConfig>()->world_hold = false;
    // A second update with the hold lifted shows that the message was consumed under the cover and
    // not put off.
    t.app.update();
    EXPECT_FALSE(t.audio().music);
    // The same request now plays, so the silence before was due to the hold.
    t.send({std::nullopt, inst::kHollowMusicDayKit, ServerSoundKind::PlayMusic});
    EXPECT_TRUE(t.audio().music);
}

}  // namespace
}  // namespace sound_zone_zone_audio_test
