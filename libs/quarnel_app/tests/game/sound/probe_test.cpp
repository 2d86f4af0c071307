// The sound probe: choosing its folder, the timeline's lines and their order, markers, the
// summaries, what it does without a timeline or a writer, its pre/post recordings around the
// limiter on an offline-rendered main track, the tick source over the mixer and its two systems.
#include "quarnel_app/game/sound/probe.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/audio/manager.hpp"
#include "engine/audio/offline_backend.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/input_state.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/limiter.hpp"
#include "quarnel_app/game/sound/meter.hpp"
#include "quarnel_app/tests/game/sound/wav_reader.hpp"
#include "quarnel_app/tests/game/sound/failing_source.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "tests/fixtures/installation/game_sound_shares.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::sound::probe {
namespace {

using engine::audio::Frame;
using namespace std::chrono_literals;
// A capture position divided by this gives seconds: 4800 frames are 0.10 s, 24000 are half a
// second. The "over" counts take both channels together, so there 9600 samples come to 100 ms.
constexpr std::uint32_t RATE = 48000;

// Looks through the log's recent lines, whichever test or case wrote them. Callers therefore clear
// the log first, or an older line could satisfy the check.
bool logged(std::string_view text) { return quarnel_fixtures::log_lines_with(text) > 0; }

// The timeline's lines with the wall-clock stamp blanked ("t":T), which no test can pin.
std::vector<std::string> timeline(const std::filesystem::path& folder) {
    std::istringstream in(quarnel_app_test::slurp(folder / "timeline.jsonl"));
    std::vector<std::string> lines;
    // Anchored at the line start and strict about three decimals, so a stamp of another shape
    // stays in place and fails the comparison with the expected row.
    static const std::regex stamp(R"(^\{"t":\d+\.\d{3},)");
    for (std::string line; std::getline(in, line);) lines.push_back(std::regex_replace(line, stamp, "{\"t\":T,"));
    return lines;
}

// Plays back prepared polls one at a time, while the voice count stays at whatever the test last
// set. Once the script is used up, poll() gives a default TickInput, so a test may tick without
// scripting anything.
struct ScriptedSource final : TickSource {
    std::uint64_t voices = 0;
    std::deque<TickInput> polls;
    std::uint64_t voices_in_use() override { return voices; }
    TickInput poll() override {
        TickInput next = polls.empty() ? TickInput{} : polls.front();
        if (!polls.empty()) polls.pop_front();
        return next;
    }
};

// Runs output_dir() once per case under that case's environment. Only the lower-case words act as
// switches: "yes" leads to the sound-probe folder under the home, while "Yes" and "FALSE" are
// taken as folder names.
TEST(SoundProbe, TheFolderComesFromTheVariableComparedExactly) {
    quarnel_app_test::TempDir dir;
    const std::filesystem::path before = std::filesystem::current_path();
    // "FALSE" and "Yes" are relative paths and output_dir() creates what it returns, so the
    // working directory moves into the temporary folder to keep those folders out of the caller's
    // directory.
    std::filesystem::current_path(dir.path());
    const std::string home = (dir.path() / "home").string();
    std::filesystem::create_directories(home);
    // A plain file where a parent folder is needed makes the last case fail with "Not a
    // directory".
    quarnel_app_test::spit(dir.path() / "file", "x");
    struct Case {
        std::vector<std::pair<std::string, std::string>> env;
        // Empty means the probe does not record. The warning tells the two reasons apart: switched
        // off is silent, while a folder that can't be had is logged.
        std::optional<std::filesystem::path> folder;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {{}, std::nullopt, ""},
        {{{"QUARNEL_SOUND_PROBE", ""}}, std::nullopt, ""},
        {{{"QUARNEL_SOUND_PROBE", "false"}}, std::nullopt, ""},
        {{{"QUARNEL_SOUND_PROBE", "off"}}, std::nullopt, ""},
        {{{"QUARNEL_SOUND_PROBE", "0"}}, std::nullopt, ""},
        {{{"QUARNEL_SOUND_PROBE", "FALSE"}}, "FALSE", ""},
        {{{"QUARNEL_SOUND_PROBE", "Yes"}}, "Yes", ""},
        {{{"QUARNEL_SOUND_PROBE", "yes"}, {"QUARNEL_HOME", home}}, std::filesystem::path(home) / "sound-probe", ""},
        {{{"QUARNEL_SOUND_PROBE", "1"}, {"QUARNEL_CAPTURE", "1"}}, std::nullopt,
         "sound probe: no quarnel-config folder to write into (hermetic run) — set QUARNEL_SOUND_PROBE=<dir> to name one. Not recording."},
        {{{"QUARNEL_SOUND_PROBE", (dir.path() / "a" / "b").string()}}, dir.path() / "a" / "b", ""},
        {{{"QUARNEL_SOUND_PROBE", (dir.path() / "file" / "b").string()}}, std::nullopt,
         "sound probe: cannot create " + (dir.path() / "file" / "b").string() + ": Not a directory — not recording"},
    };
    // The checks inside are EXPECT, not ASSERT, so a failing case still lets the others run and
    // the working directory is still put back after the loop.
    for (const Case& c : cases) {
        const std::string label = c.env.empty() ? "(unset)" : c.env.front().second;
        engine::log::clear_recent();
        engine::env::ScopedEnv env(c.env);
        const std::optional<std::filesystem::path> got = output_dir();
        EXPECT_EQ(got ? got->string() : "(none)", c.folder ? c.folder->string() : "(none)") << label;
        EXPECT_TRUE(!got || std::filesystem::is_directory(*got)) << label;
        // Checked in both directions: a case without a warning must log no line with the probe's
        // prefix at all, not merely lack a certain text.
        EXPECT_EQ(logged("sound probe:"), !c.warning.empty()) << label;
        EXPECT_TRUE(c.warning.empty() || logged(c.warning)) << label;
    }
    // Must come before the TempDir goes out of scope, or the process would be left standing in a
    // folder that is being removed.
    std::filesystem::current_path(before);
}

// Drives one probe by hand through a play, two timeline ticks and two markers, then compares the
// whole file. The probe lives in an inner scope because a writer thread serves the timeline: the
// file is read after the probe is gone.
TEST(SoundProbe, TheTimelineHoldsEveryEventInOrder) {
    quarnel_app_test::TempDir dir;
    engine::log::clear_recent();
    // Plays the part of the pre tap's frame counter. Its value at the moment of an event becomes
    // that row's "a", so the test moves the sample clock by storing into it.
    auto frames = std::make_shared<std::atomic<std::uint64_t>>(0);
    ScriptedSource source;
    {
        Probe probe = Probe::start(dir.path(), RATE, frames);
        EXPECT_TRUE(logged("── sound probe ARMED ─"));
        EXPECT_TRUE(logged("recording to " + dir.path().string()));
        frames->store(4800);
        // The name holds a quote, a tab and a backslash, the characters that could break a JSON
        // row. The expected row shows quotes and backslash escaped and the tab turned into a
        // space.
        probe.note_play(12, "Say \"hi\"\tC:\\x", "sfx", "3d wet");

        // Three voices are live only in a frame that writes no row. The next tick row says 2, yet
        // the summary says 3, so the voice count is read on each frame and its maximum kept.
        source.voices = 3;
        probe.tick(30ms, false, source);  // under 50 ms: nothing yet
        source.voices = 2;
        // Peak, over, gain and load describe the interval since the last poll. The counters from
        // deadline_misses on are running totals, and the first row writes them in full because the
        // probe starts counting from zero.
        source.polls.push_back(TickInput{.peak = 0.5f, .over = 0, .gain = 1.0f, .load = 0.25f, .deadline_misses = 1,
                                         .refused = 2, .stream_errors = 1, .voices_stolen = 4, .voices_denied = 5, .copies_dropped = 6});
        // 30 ms + 30 ms = 60 ms passes the 50 ms step, so this call polls the source and writes
        // the tick row, followed by one row each for the refused sounds and the stream error.
        probe.tick(30ms, false, source);
        probe.mark();
        EXPECT_TRUE(logged("sound probe: ▶ MARK 1 at 0.10s into the capture — noted."));
        frames->store(9600);
        probe.mark();
        // The counters went up once more: only the increases are written.
        source.polls.push_back(TickInput{.peak = 2.0f, .over = 9600, .gain = 0.5f, .nan = 0, .load = 0.5f, .deadline_misses = 1,
                                         .refused = 3, .stream_errors = 1, .voices_stolen = 4, .voices_denied = 7, .copies_dropped = 6});
        // Only 1 ms has passed, but the exit flag forces a last tick row, then the "end" row and
        // the spoken summary. Refused goes from 2 to 3 and is written as 1, denied from 5 to 7 as
        // 2; stream errors stay at 1, so no stream_error row follows.
        probe.tick(1ms, true, source);
    }
    const std::vector<std::string> expected = {
        R"({"t":T,"a":0,"ev":"meta","rate":48000,"tick":0.05})",
        R"({"t":T,"a":4800,"ev":"play","kit":12,"name":"Say \"hi\" C:\\x","cat":"sfx","sp":"3d wet"})",
        R"({"t":T,"a":4800,"ev":"tick","peak":0.5000,"over":0,"gain":1.0000,"nan":0,"load":0.250,"voices":2,"overruns":1,"refused":2,"errors":1,"stolen":4,"denied":5,"copies":6})",
        R"({"t":T,"a":4800,"ev":"refused","n":2})",
        R"({"t":T,"a":4800,"ev":"stream_error","n":1})",
        R"({"t":T,"a":4800,"ev":"mark","n":1})",
        R"({"t":T,"a":9600,"ev":"mark","n":2})",
        R"({"t":T,"a":9600,"ev":"tick","peak":2.0000,"over":9600,"gain":0.5000,"nan":0,"load":0.500,"voices":2,"overruns":0,"refused":1,"errors":0,"stolen":0,"denied":2,"copies":0})",
        R"({"t":T,"a":9600,"ev":"refused","n":1})",
        R"({"t":T,"a":9600,"ev":"end"})",
    };
    EXPECT_EQ(timeline(dir.path()), expected);
    // The one check on a real stamp: the meta row opens the file at time zero. In the comparison
    // above the stamps are blanked.
    EXPECT_TRUE(quarnel_app_test::slurp(dir.path() / "timeline.jsonl").starts_with(R"({"t":0.000,"a":0,"ev":"meta",)"));
    // The summary spans both ticks. Peak 2.0 is 20·log10(2) = +6.0 dB, the lowest gain 0.5 is -6.0
    // dB, and 9600 samples over two channels at 48000 Hz last 100 ms.
    EXPECT_TRUE(logged("sound probe: mix asked 2.00x full scale (+6.0 dBFS) for ~100 ms; limiter pulled -6.0 dB; 3 voice(s) live."));
    EXPECT_TRUE(logged("sound probe: 1 missed mix deadline(s), peak load 50% of budget"));
    // The sum of the increases, 2 + 1, and not of the totals 2 and 3.
    EXPECT_TRUE(logged("sound probe: 3 sound(s) refused (voice arena full)"));
    EXPECT_TRUE(logged("── sound probe closed ─"));
    EXPECT_TRUE(logged("2 marker(s) stamped. Files in " + dir.path().string()));
    EXPECT_TRUE(logged("Read it back with:  scripts/soundprobe.py " + dir.path().string()));
}

TEST(SoundProbe, TicksEveryFiftyMillisecondsAndSpeaksEveryFiveSeconds) {
    quarnel_app_test::TempDir dir;
    ScriptedSource source;
    source.voices = 1;
    engine::log::clear_recent();
    {
        Probe probe = Probe::start(dir.path(), RATE, nullptr);
        // Frames of 1/32 s: a tick every second frame, the summary at the 160th (five seconds).
        for (int frame = 0; frame < 160; ++frame) probe.tick(std::chrono::duration<double>(1.0 / 32), false, source);
        EXPECT_TRUE(logged("sound probe: mix peak 0.00, 1 voice(s), load 0% — nothing over full scale."));
        // Cleared while the probe still lives, so the later check for "mix peak" shows that
        // destroying the probe doesn't repeat the summary.
        engine::log::clear_recent();
    }
    // One summary, no end without an exit.
    std::size_t ticks = 0;
    for (const std::string& line : timeline(dir.path())) ticks += line.find("\"ev\":\"tick\"") != std::string::npos;
    // Two frames make 62.5 ms, and the 12.5 ms beyond the step are dropped. Carrying them over
    // would give 5000 / 50 = 100 rows instead of 80.
    EXPECT_EQ(ticks, 80u);
    EXPECT_FALSE(logged("sound probe: mix peak"));
    EXPECT_EQ(timeline(dir.path()).back().find("\"ev\":\"end\""), std::string::npos);
}

// Calls speak() directly with prepared summaries. Defects come first, one line each, and the line
// about the mix closes the list.
TEST(SoundProbe, TheSummarySaysWhatWentWrongFirst) {
    struct Case {
        Summary summary;
        std::vector<std::string> lines;
    };
    // In the second case 4800 samples over two channels are 2400 frames, hence ~50 ms. Load is a
    // fraction of the budget: 0.123 is spoken as 12%, and 1.5 as 150% without being capped.
    const Case cases[] = {
        {Summary{.max_voices = 4, .max_peak = 0.5f, .max_load = 0.123f},
         {"sound probe: mix peak 0.50, 4 voice(s), load 12% — nothing over full scale."}},
        {Summary{.over = 4800, .max_voices = 2, .max_peak = 2.0f, .min_gain = 0.5f},
         {"sound probe: mix asked 2.00x full scale (+6.0 dBFS) for ~50 ms; limiter pulled -6.0 dB; 2 voice(s) live."}},
        {Summary{.nan = 3, .deadline_misses = 2, .refused = 1, .max_peak = 0.0f, .max_load = 1.5f},
         {"sound probe: 3 NON-FINITE sample(s) in the mix — that is a defect upstream",
          "sound probe: 2 missed mix deadline(s), peak load 150% of budget",
          "sound probe: 1 sound(s) refused (voice arena full)", "sound probe: mix peak 0.00, 0 voice(s), load 150%"}},
    };
    for (const Case& c : cases) {
        engine::log::clear_recent();
        speak(c.summary, RATE);
        const std::vector<std::string> seen = engine::log::recent();
        // Catches surplus lines as well as missing ones, and has to stop the test because the loop
        // below indexes c.lines by the position in seen.
        ASSERT_EQ(seen.size(), c.lines.size()) << c.lines.front();
        for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_NE(seen[i].find(c.lines[i]), std::string::npos) << seen[i];
    }
}

// start() doesn't create the folder, so opening the timeline fails here. The probe then still
// accepts plays, markers and ticks and still logs them; only the file is absent.
TEST(SoundProbe, RunsOnWithoutATimeline) {
    quarnel_app_test::TempDir dir;
    const std::filesystem::path folder = dir.path() / "missing";
    engine::log::clear_recent();
    ScriptedSource source;
    {
        Probe probe = Probe::start(folder, RATE, nullptr);
        probe.note_play(1, "kit", "sfx", "2d");
        probe.mark();
        probe.tick(1ms, true, source);
    }
    EXPECT_TRUE(logged("sound probe: cannot create " + (folder / "timeline.jsonl").string() + ": No such file or directory"));
    EXPECT_TRUE(logged("── sound probe ARMED ─"));
    EXPECT_TRUE(logged("sound probe: ▶ MARK 1 at 0.00s into the capture — noted."));
    EXPECT_TRUE(logged("1 marker(s) stamped."));
    EXPECT_FALSE(std::filesystem::exists(folder / "timeline.jsonl"));
}

// A thread that cannot be made stops the program, as every thread of the program does.
TEST(SoundProbe, AWriterThatCannotStartStopsTheProgram) {
    // This style runs the test binary anew for the dying child instead of carrying on from a bare
    // fork, which matters in a process that may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    quarnel_app_test::TempDir dir;
    // Takes the place of the thread spawner: it returns an error and never runs the function it
    // was handed.
    const auto refuse = [](std::string_view, std::function<void()>) -> engine::Result<void> {
        return engine::fail("Resource temporarily unavailable");
    };
    EXPECT_DEATH((void)Probe::start(dir.path(), RATE, nullptr, refuse), "spawn sound-probe writer: Resource temporarily unavailable");
}

TEST(SoundProbe, RecordsBeforeAndAfterTheLimiterOnTheSampleClockOfThePreTap) {
    quarnel_app_test::TempDir dir;
    auto stats = std::make_shared<meter::MixStats>();
    auto limiter_on = std::make_shared<std::atomic<bool>>(true);
    engine::audio::AudioManagerSettings settings;
    // The order of installation is the order in the signal path: meter, pre tap, limiter, post
    // tap. Moving the limiter ahead of the pre tap would make both recordings show the limited
    // mix.
    meter::install(settings.main_track, stats);
    auto pre = mix_tap::install_at(settings.main_track, dir.path() / "pre.wav", RATE, {.wake = 5ms});
    limiter::install(settings.main_track.effects(), stats, limiter_on);
    auto post = mix_tap::install_at(settings.main_track, dir.path() / "post.wav", RATE, {.wake = 5ms});
    ASSERT_TRUE(pre && post);

    auto backend = std::make_unique<engine::audio::OfflineBackend>(RATE);
    // The output handle has to be taken now, since the backend itself is moved into the manager on
    // the next line.
    auto out = backend->output();
    auto created = engine::audio::AudioManager::create(std::move(settings), std::move(backend));
    ASSERT_TRUE(created.has_value()) << created.error().to_string();
    // Held in an optional so that the test can destroy the manager at a chosen point, before it
    // reads the recordings.
    std::optional<engine::audio::AudioManager> manager(std::move(*created));
    engine::audio::StaticSoundData loud;
    loud.sample_rate = RATE;
    // One second of sound, of which only half is rendered, so it is still at full strength in the
    // last recorded frame. Both channels exceed full scale, with opposite signs.
    loud.frames = std::make_shared<const std::vector<Frame>>(RATE, Frame{2.0f, -2.0f});
    ASSERT_TRUE(manager->play(std::move(loud)).has_value());

    // Feeds the probe from the same MixStats that the meter and the limiter were given. Each poll
    // drains it, so a row covers only what was mixed since the poll before.
    struct MeterSource final : TickSource {
        meter::MixStats* stats;
        std::uint64_t voices_in_use() override { return 1; }
        TickInput poll() override {
            const meter::MixStatsSnapshot s = stats->drain();
            return TickInput{.peak = s.peak, .over = s.over, .gain = s.min_gain, .nan = s.nan};
        }
    } source;
    source.stats = stats.get();
    std::vector<Frame> heard;
    {
        // Hands over the pre tap's own counter, which makes "a" a position in pre.wav: after 24000
        // rendered frames the mark and the end both carry 24000.
        Probe probe = Probe::start(dir.path(), RATE, pre->frames_seen);
        heard = out->render(RATE / 2);
        probe.mark();
        probe.tick(60ms, true, source);
    }
    // The manager goes first, then the test waits for both taps to report that they have finished.
    // Reading the files earlier could find them incomplete.
    manager.reset();
    out.reset();
    ASSERT_EQ(pre->finished.wait_for(5s), std::future_status::ready);
    ASSERT_EQ(post->finished.wait_for(5s), std::future_status::ready);

    const std::vector<Frame> before = quarnel_app_test::read_tap(dir.path() / "pre.wav").frames();
    const std::vector<Frame> after = quarnel_app_test::read_tap(dir.path() / "post.wav").frames();
    ASSERT_EQ(before.size(), RATE / 2);
    // The post tap records exactly what reaches the output, sample for sample, so nothing alters
    // the mix behind it.
    EXPECT_EQ(after, heard);
    EXPECT_FLOAT_EQ(before.back().left, 2.0f);
    EXPECT_FLOAT_EQ(before.back().right, -2.0f);
    // By the last frame the limiter has settled: 2.0 going in comes out just below full scale,
    // neither over it nor pulled down much further than needed.
    EXPECT_LE(after.back().left, 1.0f);
    EXPECT_GT(after.back().left, 0.9f);

    const std::vector<std::string> lines = timeline(dir.path());
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], R"({"t":T,"a":24000,"ev":"mark","n":1})");
    // The row is compared only up to the key "over"; the count after it is left open.
    EXPECT_NE(lines[2].find(R"("ev":"tick","peak":2.0000,"over":)"), std::string::npos) << lines[2];
    EXPECT_EQ(lines.back(), R"({"t":T,"a":24000,"ev":"end"})");
}


TEST(SoundProbe, TheMixerSourceReadsTheMixAndTheKitSide) {
    auto output = std::make_unique<mixer::OfflineMixerOutput>(RATE);
    auto out = output->output();
    auto created = mixer::Mixer::create(std::move(output));
    ASSERT_TRUE(created.has_value()) << created.error().to_string();
    mixer::Mixer& mix = *created;
    engine::audio::StaticSoundData loud;
    loud.sample_rate = RATE;
    loud.frames = std::make_shared<const std::vector<Frame>>(RATE, Frame{2.0f, 2.0f});
    ASSERT_TRUE(mix.play_2d(std::move(loud)).has_value());
    (void)out->render(RATE / 10);

    // The kit side is given as a callback with fixed counts. The source reports its 5 voices
    // although the mixer plays a single sound, so the voice count comes from the kits and not from
    // the mix.
    MixerSource source(mix, [] { return KitCounts{.voices_in_use = 5, .voices_stolen = 1, .voices_denied = 2, .copies_dropped = 3}; });
    EXPECT_EQ(source.voices_in_use(), 5u);
    const TickInput first = source.poll();
    EXPECT_FLOAT_EQ(first.peak, 2.0f);
    EXPECT_GT(first.over, 0u);
    // Bringing a peak of 2.0 down to full scale takes a gain of about 0.5, so anything below 0.6
    // shows the limiter at work.
    EXPECT_LT(first.gain, 0.6f);
    EXPECT_EQ(first.voices_stolen, 1u);
    EXPECT_EQ(first.voices_denied, 2u);
    EXPECT_EQ(first.copies_dropped, 3u);
    EXPECT_EQ(first.stream_errors, 0u);
    // The statistics were drained: nothing new was rendered since.
    const TickInput second = source.poll();
    EXPECT_EQ(second.over, 0u);
    EXPECT_EQ(second.peak, 0.0f);
    // 1.0 is the neutral gain, meaning nothing was pulled down; a reset to zero would read as
    // total silence.
    EXPECT_EQ(second.gain, 1.0f);
}


TEST(SoundProbe, StreamsThatFailAreCountedWhetherOrNotTheirOwnerTookTheError) {
    auto output = std::make_unique<mixer::OfflineMixerOutput>(RATE);
    auto out = output->output();
    auto created = mixer::Mixer::create(std::move(output));
    ASSERT_TRUE(created.has_value()) << created.error().to_string();
    mixer::Mixer& mix = *created;
    // Plays one stream until its source fails and returns the handle, which the owner later needs
    // to claim the error.
    const auto fail_one = [&] {
        auto source = std::make_unique<quarnel_app_test::FailingSource>(quarnel_fixtures::installation::short_tone(440, 0.5f),
                                                                        "the disk went away");
        // Taken before the source is moved away, because the test still has to arm it. Arming
        // waits until the stream is open, so that opening succeeds and the failure falls into
        // playback.
        auto* raw = source.get();
        auto data = engine::audio::open_stream(std::move(source));
        EXPECT_TRUE(data) << data.error().to_string();
        raw->armed = true;
        auto played = mix.play_stream(std::move(*data));
        EXPECT_TRUE(played);
        // Bounded at 2000 rounds of 1 ms sleep and 1024 frames, so a stream that never stops ends
        // in a failed check rather than a hang.
        for (int i = 0; i < 2000 && played->state() != engine::audio::PlaybackState::Stopped; ++i) {
            std::this_thread::sleep_for(1ms);
            (void)out->render(1024);
        }
        EXPECT_EQ(played->state(), engine::audio::PlaybackState::Stopped);
        return *played;
    };
    MixerSource source(mix, [] { return KitCounts{}; });
    (void)fail_one();
    EXPECT_EQ(source.poll().stream_errors, 1u) << "nobody took the error";
    const auto taken = fail_one();
    // Has to come before the poll: the point is that an error already claimed by its owner still
    // counts. The expected 2 is a running total that includes the first stream.
    EXPECT_TRUE(mix.take_stream_error(taken)) << "its owner took it first";
    EXPECT_EQ(source.poll().stream_errors, 2u);
}

TEST(SoundProbe, ThePluginMarksOnF9AndClosesOnTheExitFrame) {
    quarnel_app_test::TempDir dir;
    auto created = mixer::Mixer::create(std::make_unique<mixer::OfflineMixerOutput>(RATE));
    ASSERT_TRUE(created.has_value()) << created.error().to_string();
    SoundOutput sound;
    sound.mixer.emplace(std::move(*created));
    sound.probe = std::make_shared<Probe>(Probe::start(dir.path(), RATE, nullptr));
    // Two channels and one zone stream voice add up to the "voices":3 of the expected tick row;
    // voices_stolen returns there as "stolen":3.
    sound.channels.resize(2);
    sound.zone_stream_voices = 1;
    sound.voices_stolen = 3;

    engine::App app;
    app.add_message<engine::AppExit>();
    app.world().insert_non_send_resource(std::move(sound));
    app.insert_resource(engine::platform::InputState{});
    plugin(app);
    app.update();  // no frame time yet: no tick
    app.world().res_mut<engine::platform::InputState>()->keys.press(engine::platform::KeyCode::F9);
    app.update();
    app.world().res_mut<engine::platform::InputState>()->keys.clear();
    app.update();  // F9 held: no second marker
    app.world().write(engine::AppExit::success());
    // Cleared just before the exit frame, so the closing line found below must come from that
    // update and not from the probe's destruction afterwards.
    engine::log::clear_recent();
    app.update();
    EXPECT_TRUE(logged("1 marker(s) stamped."));
    // Lets go of the probe held by the resource so that the timeline is complete before it is
    // read.
    app.world().non_send_mut<SoundOutput>()->probe.reset();

    EXPECT_EQ(timeline(dir.path()), (std::vector<std::string>{
                                        R"({"t":T,"a":0,"ev":"meta","rate":48000,"tick":0.05})",
                                        R"({"t":T,"a":0,"ev":"mark","n":1})",
                                        R"({"t":T,"a":0,"ev":"tick","peak":0.0000,"over":0,"gain":1.0000,"nan":0,"load":0.000,"voices":3,"overruns":0,"refused":0,"errors":0,"stolen":3,"denied":0,"copies":0})",
                                        R"({"t":T,"a":0,"ev":"end"})",
                                    }));
}

}  // namespace
}  // namespace quarnel_app::sound::probe
