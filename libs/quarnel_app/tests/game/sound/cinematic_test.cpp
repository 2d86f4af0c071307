// The narration of cinematics over the fixture installation's kits, rendered by the offline mixer:
// a line per shot at its kit volume, the cuts at a new shot, a new run and the end, the lines that
// cannot play, and the system's place in the sound plug-in.
#include "quarnel_app/game/sound/cinematic.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/audio/offline_backend.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/game/sound/limiter.hpp"
#include "quarnel_app/game/sound/mixer.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/sound_tables.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace cinematic_voice_test {
namespace {

namespace inst = quarnel_fixtures::installation;
namespace kit = quarnel_app::sound::kit;
namespace mixer = quarnel_app::sound::mixer;
using engine::audio::PlaybackState;
using quarnel_app::cinematic::Cinematic;
using quarnel_app::sound::cinematic::CinematicVoice;
using quarnel_fixtures::log_lines_with;
using quarnel_fixtures::NamedBytes;

constexpr std::uint32_t kLine = inst::kExplorationKit;    // PCM 16, a quarter second, volume 1
constexpr std::uint32_t kOtherLine = inst::kHollowIntroKit;  // MP3, volume 1
constexpr std::string_view kBrokenFile = "Sound\\Cinematic\\Broken.wav";
constexpr std::uint32_t kRate = 48000;
// At 48000 frames a second a block is about 5.3 ms, so the quarter-second line takes about 47
// blocks to play out.
constexpr std::size_t kBlock = 256;

// The line logged when a file starts playing. The tests count it to tell a restarted line from one
// that simply goes on.
std::string played_line(std::string_view path) { return fmt::format("cinematic voice: {}", path); }

// The installation's tables and tones, and a file that is not audio; built once per variant (the
// tests edit only their own copy of the kit catalogue).
std::shared_ptr<quarnel_fixtures::MemoryChain> narration_chain(bool with_sound_entries = true) {
    // Slot 1 holds the chain with the kit table and slot 0 the one without it. The slots are
    // static and filled without a lock, so the chains live until the program ends and must be
    // asked for from one thread.
    static std::shared_ptr<quarnel_fixtures::MemoryChain> built[2];
    auto& chain = built[with_sound_entries ? 1 : 0];
    if (chain) return chain;
    std::vector<NamedBytes> files;
    for (auto& a : inst::archives())
        if (a.name == "dbc.MPQ" || a.name == "sound.MPQ")
            for (auto& f : a.files)
                if (f.name != "(listfile)" && (with_sound_entries || f.name != "DBFilesClient\\SoundEntries.dbc"))
                    files.emplace_back(f.name, f.data);
    // The file has to be in the chain: its lookup then succeeds and the failure comes from opening
    // it as a stream, which is a different warning from that of a missing file.
    files.emplace_back(std::string(kBrokenFile), std::vector<std::uint8_t>(512, 0x5a));
    chain = std::make_shared<quarnel_fixtures::MemoryChain>(std::move(files));
    return chain;
}

// The pointer handed over refers to the chain inside the MemoryChain but shares ownership of the
// whole, so the bytes stay alive as long as the assets do, even if the caller drops `data`.
quarnel_assets::WorldAssets assets_of(const std::shared_ptr<quarnel_fixtures::MemoryChain>& data) {
    return quarnel_assets::WorldAssets(std::shared_ptr<const quarnel_formats::chain::Chain>(data, &data->chain()));
}

// Makes one path per sound, so a shot's index is also the index of its sound, and 0 stands for a
// shot without one. `run` becomes the serial, which tells two showings of the same cinematic apart
// when their shot index is equal.
Cinematic playing(std::vector<std::uint32_t> sounds, std::uint64_t run = 1, std::size_t shot = 0) {
    Cinematic c;
    c.playing.emplace();
    for (auto s : sounds) {
        quarnel_formats::cinematics::CinematicPath path;
        path.sound_id = s;
        c.playing->paths.push_back(std::move(path));
    }
    c.playing->shot = shot;
    c.playing->serial = run;
    return c;
}

// The narration over the installation's kits and an offline mixer, driven frame by frame.
struct Narrator {
    std::shared_ptr<quarnel_fixtures::MemoryChain> data = narration_chain();
    // Built from `data`, which therefore has to stay declared before it. It is optional, like the
    // mixer, so that a case can take it away and have `narrate` receive null.
    std::optional<quarnel_assets::WorldAssets> assets = assets_of(data);
    kit::SoundKits kits;
    std::optional<mixer::Mixer> mix;
    std::shared_ptr<engine::audio::OfflineOutput> offline;
    CinematicVoice voice;
    Cinematic cinematic;

    Narrator() {
        // The log is shared by the whole process, so the counts start again with each Narrator. A
        // test that makes a second one has to check the lines of the first before that.
        engine::log::clear_recent();
        auto catalog = quarnel_formats::sound_entries::load_sound_kit_catalog(data->chain());
        EXPECT_TRUE(catalog);
        kits.catalog = std::move(*catalog);
        auto out = std::make_unique<mixer::OfflineMixerOutput>(kRate);
        // The mixer takes ownership of the output in the next step; this pointer still reaches the
        // same object afterwards, and through it the handle that `render` pulls sound from.
        auto* raw = out.get();
        auto made = mixer::Mixer::create(std::move(out));
        EXPECT_TRUE(made) << made.error().to_string();
        mix.emplace(std::move(*made));
        offline = raw->output();
    }
    quarnel_formats::sound_entries::SoundKit& edit(std::uint32_t id) { return kits.catalog.kits.at(id); }
    // One game frame of narration. The answer is the number of voices sounding: 1 while a line
    // plays, 0 when the shot is silent, the line has ended or it could not start.
    std::uint64_t frame() {
        return quarnel_app::sound::cinematic::narrate(voice, cinematic.is_playing() ? &cinematic : nullptr,
                                                      mix ? &*mix : nullptr, kits, assets ? &*assets : nullptr);
    }
    // A cinematic must be playing. The index is not checked against the list, which the test of a
    // shot past its end relies on.
    void shot(std::size_t index) { cinematic.playing->shot = index; }
    std::vector<engine::audio::Frame> render(std::size_t frames = kBlock) { return offline->render(frames); }
    // Renders blocks (the decoder runs on the engine's threads) until `done`; answers the loudest
    // sample heard.
    template <class Done>
    float listen_until(Done done) {
        float peak = 0;
        // Real time, not rendered time: a line that never gets there fails the test after ten
        // seconds instead of hanging it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until) {
            for (const auto& f : render()) peak = std::max({peak, std::abs(f.left), std::abs(f.right)});
            // Rendering runs much faster than real time, so the pause leaves the decoder threads
            // room to deliver. `done` is asked again after the loop and must give the same answer
            // without side effects.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        EXPECT_TRUE(done()) << "the line did not get there";
        return peak;
    }
    // Until the line on screen has advanced by `seconds` (0: at all).
    float listen_until_started(double seconds = 0) {
        // A failed EXPECT does not leave the function, so the condition below tests the stream
        // again before using it; without a stream the wait runs into its deadline.
        EXPECT_TRUE(voice.stream);
        return listen_until([&] { return voice.stream && voice.stream->position() > seconds; });
    }
    float listen_to_end() {
        EXPECT_TRUE(voice.stream);
        return listen_until([&] { return voice.stream && voice.stream->state() == PlaybackState::Stopped; });
    }
};

// The samples of a block past the limiter's look-ahead, which still carries what came before it.
bool silent_after_look_ahead(const std::vector<engine::audio::Frame>& block) {
    // Rounded up so that a partly delayed frame is skipped too. The block must be at least this
    // long, or the start of the range would lie past its end.
    const auto delay = static_cast<std::size_t>(std::ceil(quarnel_app::sound::limiter::LOOK_AHEAD_SECONDS * kRate));
    return std::all_of(block.begin() + static_cast<std::ptrdiff_t>(delay), block.end(),
                       [](const auto& f) { return f.left == 0.0f && f.right == 0.0f; });
}

// The peak at volume 1 is the measure for the others. With a tolerance of 0.0001 the last case
// asks for real silence: a line merely scaled by 0.001 would give a share of 0.001 and fail.
TEST(Narration, TheLinePlaysAtItsKitVolume) {
    struct Case {
        float volume;
        float share;  // of the peak at volume 1
    };
    Narrator loud;
    loud.cinematic = playing({kLine});
    ASSERT_EQ(loud.frame(), 1u);
    EXPECT_EQ(log_lines_with(played_line(inst::kStingerTone)), 1u);
    const float full = loud.listen_to_end();
    // Keeps the divisions below meaningful; a silent reference would make every share useless.
    ASSERT_GT(full, 0.2f);
    for (const Case c : {Case{0.5f, 0.5f}, Case{0.001f, 0.0f}}) {
        Narrator n;
        n.edit(kLine).volume = c.volume;
        n.cinematic = playing({kLine});
        // Counted as a voice at volume 0.001 as well: a line too quiet to hear still runs to its
        // end.
        ASSERT_EQ(n.frame(), 1u);
        EXPECT_NEAR(n.listen_to_end() / full, c.share, 1e-4f) << c.volume;
    }
}

TEST(Narration, TheSameSoundOnTheNextShotRestartsItsLine) {
    Narrator n;
    n.cinematic = playing({kLine, kLine});
    ASSERT_EQ(n.frame(), 1u);
    n.listen_until_started(0.05);
    // A copy of the handle, because the next shot puts another stream in `voice.stream` and the
    // old line has to be asked afterwards whether it stopped.
    auto first = *n.voice.stream;
    const double heard = first.position();
    ASSERT_GT(heard, 0.0);
    // The same shot again is no new line.
    EXPECT_EQ(n.frame(), 1u);
    EXPECT_EQ(log_lines_with(played_line(inst::kStingerTone)), 1u);

    n.shot(1);
    ASSERT_EQ(n.frame(), 1u);
    EXPECT_EQ(log_lines_with(played_line(inst::kStingerTone)), 2u);
    // One block is rendered before the old line is asked for its state. It also bounds the new
    // line to about 5 ms, well short of the 50 ms the first had passed.
    n.render();
    EXPECT_EQ(first.state(), PlaybackState::Stopped);
    EXPECT_LT(n.voice.stream->position(), heard) << "the second line starts from the beginning";

    // Played to its end, the line stays stopped and is not started again for the same shot.
    n.listen_to_end();
    // The ended line no longer counts as a voice, but its stream is kept. Only a new shot or run
    // starts a line, not the end of the old one.
    EXPECT_EQ(n.frame(), 0u);
    EXPECT_TRUE(n.voice.stream);
    EXPECT_EQ(log_lines_with(played_line(inst::kStingerTone)), 2u);
}

// A line is tied to the run as well as the shot. In the second case run 7 ends on shot 0 and run 8
// begins on shot 0 with no frame between, so the serial is all that differs.
TEST(Narration, TheSameCinematicAgainPlaysItsFirstLineAgain) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> shots;
        bool idle_between;  // a frame without a cinematic between the runs
    };
    const Case cases[] = {
        {"after an idle frame", {kLine, kOtherLine}, true},
        // The one shot of the next run has the same index as the last one of this run.
        {"at once", {kLine}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Narrator n;
        n.cinematic = playing(c.shots, 7);
        for (std::size_t shot = 0; shot < c.shots.size(); ++shot) {
            n.shot(shot);
            ASSERT_EQ(n.frame(), 1u);
        }
        // The other line plays a different file, so the first line's count is 1 whether the run
        // had one shot or two.
        EXPECT_EQ(log_lines_with(played_line(inst::kStingerTone)), 1u);
        if (c.idle_between) {
            n.cinematic.playing.reset();
            EXPECT_EQ(n.frame(), 0u);
        }
        n.cinematic = playing(c.shots, 8);
        ASSERT_EQ(n.frame(), 1u);
        EXPECT_EQ(log_lines_with(played_line(inst::kStingerTone)), 2u);
    }
}

// Each cut happens between two frames with the line audibly under way. The very next frame has to
// drop the stream, and the block rendered after it may carry sound only within the limiter's
// look-ahead.
TEST(Narration, ACutWithoutANewLineSilencesTheOldOneOnTheSameFrame) {
    struct Case {
        const char* what;
        void (*cut)(Cinematic&);
    };
    const Case cases[] = {
        {"a shot without sound", [](Cinematic& c) { c.playing->shot = 1; }},
        {"the cinematic stopped", [](Cinematic& c) { c.playing.reset(); }},
        {"a shot past the list", [](Cinematic& c) { c.playing->shot = 5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Narrator n;
        n.cinematic = playing({kLine, 0});
        ASSERT_EQ(n.frame(), 1u);
        ASSERT_GT(n.listen_until_started(0.02), 0.0f);
        // Kept because `voice.stream` is empty after the cut, and the state of the old line can
        // then be read only through this copy.
        auto line = *n.voice.stream;
        c.cut(n.cinematic);
        EXPECT_EQ(n.frame(), 0u);
        EXPECT_FALSE(n.voice.stream);
        EXPECT_TRUE(silent_after_look_ahead(n.render()));
        EXPECT_EQ(line.state(), PlaybackState::Stopped);
        // The single line is the start of the narration: a cut to a silent or absent shot logs
        // neither a start nor a warning.
        EXPECT_EQ(log_lines_with("cinematic voice: "), 1u);
    }
}

TEST(Narration, ALineThatCannotPlayWarnsOnceAndLeavesTheShotSilent) {
    struct Case {
        const char* what;
        void (*prepare)(Narrator&);
        std::uint32_t sound;
        std::string warning;  // none: nothing is logged
    };
    // The first four cases fail on the sound itself and warn. Without a mixer or assets nothing is
    // said, as no line could play at all.
    const Case cases[] = {
        {"unknown sound", [](Narrator&) {}, 4242, "cinematic voice: sound 4242 has no file"},
        {"kit without files", [](Narrator& n) { n.edit(kLine).files.clear(); }, kLine,
         fmt::format("cinematic voice: sound {} has no file", kLine)},
        {"missing file", [](Narrator& n) { n.edit(kLine).files[0].path = "Sound\\Cinematic\\Missing.wav"; }, kLine,
         "cinematic voice: Sound\\Cinematic\\Missing.wav — file not in patch chain: Sound\\Cinematic\\Missing.wav"},
        {"not audio", [](Narrator& n) { n.edit(kLine).files[0].path = std::string(kBrokenFile); }, kLine,
         fmt::format("cinematic voice: {} — opening stream", kBrokenFile)},
        {"no mixer", [](Narrator& n) { n.mix.reset(); }, kLine, ""},
        {"no assets", [](Narrator& n) { n.assets.reset(); }, kLine, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Narrator n;
        c.prepare(n);
        n.cinematic = playing({c.sound, kOtherLine});
        // Two frames on the same shot: the first may warn, the second must stay quiet. That holds
        // because the key, run 1 and shot 0, is stored even when the start fails.
        EXPECT_EQ(n.frame(), 0u);
        EXPECT_EQ(n.frame(), 0u);
        EXPECT_EQ(n.voice.key, (CinematicVoice::Key{1, 0})) << "the shot is keyed";
        EXPECT_FALSE(n.voice.stream);
        EXPECT_EQ(log_lines_with("cinematic voice: "), c.warning.empty() ? 0u : 1u) << "not retried";
        if (!c.warning.empty()) {
            EXPECT_EQ(log_lines_with(c.warning), 1u);
        }
        // The next shot is not held back by the failed one.
        n.shot(1);
        // The cases alter just the first line's kit, so the second shot plays wherever there is
        // still a mixer and assets to play it with.
        EXPECT_EQ(n.frame(), n.mix && n.assets ? 1u : 0u);
    }
}

// Has the signature the plug-in expects of a mixer factory and ignores the path, so the app
// renders offline rather than to a sound device.
engine::Result<mixer::Mixer> offline_narration_mixer(const std::optional<std::filesystem::path>&) {
    return mixer::Mixer::create(std::make_unique<mixer::OfflineMixerOutput>(kRate));
}

// Without the kit table the same playing cinematic gives no voice and no log line. With it, one
// update starts the line, and one more after the cinematic ends brings the count back to 0.
TEST(Narration, TheSoundPluginDrivesItWhileTheKitsAreLoaded) {
    engine::env::ScopedEnv env(std::vector<std::pair<std::string, std::string>>{});
    for (const bool kits : {true, false}) {
        SCOPED_TRACE(kits ? "with kits" : "without kits");
        engine::log::clear_recent();
        engine::App app;
        app.world().insert_resource(assets_of(narration_chain(kits)));
        app.add_plugin(quarnel_app::sound::SoundPlugin{&offline_narration_mixer});
        app.world().insert_resource(playing({kLine}));
        app.update();
        // Looks the output up anew on each call, so the count is the one left by the latest
        // update.
        auto voices = [&] { return app.world().non_send_mut<quarnel_app::sound::SoundOutput>()->narration_stream_voices; };
        EXPECT_EQ(voices(), kits ? 1u : 0u);
        EXPECT_EQ(log_lines_with(played_line(inst::kStingerTone)), kits ? 1u : 0u);
        app.world().res_mut<Cinematic>()->playing.reset();
        app.update();
        EXPECT_EQ(voices(), 0u);
    }
}

}  // namespace
}  // namespace cinematic_voice_test
