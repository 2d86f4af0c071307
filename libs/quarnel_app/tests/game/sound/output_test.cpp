/*
 * Runs the output backend from rendering to device. A render thread mixes blocks into a ring, the
 * device's IO cycle drains that ring, and service(), called by the owner, collects counters and
 * events, acts on notices and reopens the device. Most tests use a fake host and a renderer that
 * emits a known ramp, so lost, repeated or reordered samples show up as a wrong value. The last
 * two send real streams through SDL's disk driver and compare the file with an offline render. The
 * backend needs setup() before start_source(), and starts once.
 */
#include "quarnel_app/game/sound/output.hpp"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>

#include "engine/audio/audio.hpp"
#include "engine/audio/offline_backend.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/tests/game/sound/fake_device.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"

namespace quarnel_app::sound::output {
namespace {

using device::fake::DeviceSetup;
using device::fake::FakeHost;
using Kind = Event::Kind;

// A renderer whose samples are a known ramp, counting its blocks and rate changes.
struct RampLog {
    // The fields are atomic because the render thread writes them while the test thread polls. The
    // log outlives the renderer, which has been moved into the backend, and is the test's view of
    // its progress.
    std::atomic<std::uint64_t> next{0};
    std::atomic<std::uint64_t> blocks{0};
    std::atomic<std::uint32_t> rate{0};
    std::atomic<std::uint64_t> blocks_at_rate_change{0};
};

// Sample k of an endless sawtooth: ramp(0) = -0.5, ramp(500) = 0, ramp(999) = 0.499, then it
// starts again. One sample in a thousand is zero, so a long run of zeros cannot come from the
// renderer.
float ramp(std::uint64_t k) { return static_cast<float>(static_cast<int>(k % 1000) - 500) / 1000.0f; }

class RampRenderer final : public RenderSource {
public:
    explicit RampRenderer(std::shared_ptr<RampLog> log) : log_(std::move(log)) {}
    void on_change_sample_rate(std::uint32_t rate) override {
        // The block count is stored before the rate, so a test that sees the new rate also sees
        // the count that belongs to it.
        log_->blocks_at_rate_change = log_->blocks.load();
        log_->rate = rate;
    }
    void on_start_processing() override {}
    void process(std::span<float> buffer, std::uint16_t channels) override {
        EXPECT_EQ(channels, 2);
        for (float& s : buffer) s = ramp(log_->next++);
        ++log_->blocks;
    }

private:
    std::shared_ptr<RampLog> log_;
};

template <class Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    // The condition is tested before the clock, so it gets at least one try even with a limit of
    // zero. On timeout the result is false and the caller decides what that means.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The backend over a fake device, started with a ramp; the render thread keeps normal priority.
struct Rig {
    // The defaults describe a healthy device. Failures in setup or start are reported as test
    // failures but do not stop the constructor.
    explicit Rig(DeviceSetup setup = {}, OutputSettings settings = {}, const char* no_rt = "1")
        : env{{"QUARNEL_AUDIO_NO_RT", no_rt}} {
        host->set_default(setup);
        backend = std::make_unique<OutputBackend>(settings, host);
        auto rate = backend->setup(128);
        EXPECT_TRUE(rate) << rate.error().to_string();
        auto started = backend->start_source(std::make_unique<RampRenderer>(log));
        EXPECT_TRUE(started) << started.error().to_string();
    }
    // Waits for the render thread to fill the ring after the device has read nothing.
    std::uint64_t wait_full() {
        // A block is 256 stereo frames, or 512 samples, and only whole blocks are written. 10624 /
        // 512 gives 20 blocks and leaves 384 samples of the ring empty.
        const std::uint64_t blocks = backend->ring_capacity() / 512;
        EXPECT_TRUE(eventually([&] { return log->blocks >= blocks; }));
        return blocks;
    }
    // Members are built in this order and destroyed in reverse. The variable is thus set before
    // the backend exists, and the backend goes first, while its host, log and environment are
    // still there.
    engine::env::ScopedEnv env;
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::shared_ptr<RampLog> log = std::make_shared<RampLog>();
    std::unique_ptr<OutputBackend> backend;
};

std::vector<std::pair<Kind, std::string>> kinds(const std::vector<Event>& events) {
    std::vector<std::pair<Kind, std::string>> out;
    for (const auto& e : events) out.emplace_back(e.kind, e.text);
    return out;
}

DeviceSetup renamed(std::string name, std::string id, std::uint32_t rate = 48000) {
    DeviceSetup setup;
    setup.name = std::move(name);
    setup.id = std::move(id);
    setup.config->sample_rate = rate;
    return setup;
}

TEST(OutputBackend, RingHoldsTheMixAheadAndOneDeviceBufferAndFillsAtStart) {
    struct Case {
        std::uint32_t rate;
        std::size_t capacity;
        std::uint64_t period_ns;
    };
    // The ring holds 100 ms plus one device buffer, in stereo samples: (4800 + 512) * 2 = 10624 at
    // 48000 Hz and (4410 + 512) * 2 = 9844 at 44100 Hz. The period is the length of 256 frames in
    // whole nanoseconds.
    for (const Case c : {Case{48000, 10624, 5333333}, Case{44100, 9844, 5804988}}) {
        SCOPED_TRACE(c.rate);
        DeviceSetup setup;
        setup.config->sample_rate = c.rate;
        Rig rig(setup);
        EXPECT_EQ(rig.backend->ring_capacity(), c.capacity);
        EXPECT_EQ(rig.backend->render_period_ns(), c.period_ns);
        EXPECT_EQ(rig.backend->stage(), OutputBackend::StageKind::Running);
        const std::uint64_t blocks = rig.wait_full();
        // Gives the render thread time to go too far, so the exact count below also proves that it
        // stopped at a full ring.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        auto report = rig.backend->service();
        EXPECT_EQ(report.render_blocks, blocks);  // whole blocks only, and none beyond the ring
        ASSERT_EQ(report.events.size(), 1u);
        EXPECT_EQ(report.events[0], (Event{Kind::Opened, "Fake Speakers", c.rate, 512, 100, 0}));
        // The device has not read yet, so there is no lowest value to report; the fields stay
        // empty and do not show a made-up zero.
        EXPECT_FALSE(report.min_lead_ms);
        EXPECT_FALSE(report.min_fill_ms);
        EXPECT_DOUBLE_EQ(report.block_ms, 256.0 / c.rate * 1000.0);
        EXPECT_DOUBLE_EQ(report.buffer_ms, 512.0 / c.rate * 1000.0);

        // The device reads the ramp in order and the read wakes the render thread to refill.
        auto pulled = rig.host->pull<float>(300);
        for (std::size_t i = 0; i < pulled.size(); ++i) ASSERT_EQ(pulled[i], ramp(i)) << i;
        EXPECT_TRUE(eventually([&] { return rig.log->blocks == blocks + 1; }));
        report = rig.backend->service();
        EXPECT_EQ(report.io_cycles, 1u);
        EXPECT_EQ(report.underruns, 0u);
        ASSERT_TRUE(report.min_fill_ms);
        // The fill is measured before the read takes its share: 20 blocks are 5120 frames, or
        // about 106.7 ms at 48000 Hz.
        EXPECT_DOUBLE_EQ(*report.min_fill_ms, static_cast<double>(blocks * 256) / c.rate * 1000.0);
    }
}

TEST(OutputBackend, IoCycleFillsShortfallsWithSilenceAndKeepsTheCounters) {
    Shared shared;
    auto [producer, consumer] = engine::spsc_ring<float>(64);
    // Three samples are one stereo frame and a half. The cycle takes whole frames only, so 0.3
    // stays in the ring; playing it would swap left and right from then on. Of the four frames
    // wanted, one is served and three count as underrun.
    const float three[] = {0.1f, 0.2f, 0.3f};
    producer.push_slice(three);
    std::vector<float> out(8, 9.0f);
    std::uint64_t last_deadline = 0;
    io_cycle(out, 0, consumer, shared, last_deadline);
    EXPECT_EQ(out, (std::vector<float>{0.1f, 0.2f, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(shared.underruns, 1u);
    EXPECT_EQ(shared.underrun_frames, 3u);
    EXPECT_EQ(shared.min_fill_frames, 1u);
    EXPECT_EQ(shared.io_cycles, 1u);
    // Without a deadline the timing counters are left alone.
    EXPECT_EQ(shared.min_lead_ns, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(shared.max_gap_ns, 0u);
    EXPECT_EQ(last_deadline, 0u);

    const std::uint64_t now = device::now_ns();
    io_cycle(out, now + 1'000'000'000, consumer, shared, last_deadline);
    EXPECT_EQ(shared.max_gap_ns, 0u);  // no earlier deadline to measure from
    io_cycle(out, now + 1'005'000'000, consumer, shared, last_deadline);
    // A deadline that moves backwards counts as a gap of 0, where an unsigned subtraction would
    // give a huge one. It still becomes the new reference point.
    io_cycle(out, now + 1'001'000'000, consumer, shared, last_deadline);  // earlier: a gap of 0
    EXPECT_EQ(shared.max_gap_ns, 5'000'000u);
    EXPECT_EQ(last_deadline, now + 1'001'000'000);
    EXPECT_GT(shared.min_lead_ns, 0);
    // The lead is the deadline minus the time at the call. As `now` was taken earlier, the lead
    // cannot exceed the one second added to it.
    EXPECT_LE(shared.min_lead_ns, 1'000'000'000);
    EXPECT_EQ(shared.underruns, 4u);
    // The three later cycles find no whole frame and miss four each: 3 + 3 * 4 = 15.
    EXPECT_EQ(shared.underrun_frames, 3u + 3 * 4);
}

TEST(OutputBackend, ParkerWakesAParkedThreadAndKeepsAnEarlyWake) {
    Parker parker;
    // The wake comes before anyone waits and has to be remembered; if it were lost, the render
    // thread could sleep through a refill. The five-second bound tells a kept wake from the
    // ten-second timeout.
    parker.unpark();
    auto began = std::chrono::steady_clock::now();
    parker.park_for(std::chrono::seconds(10));  // woken before it parked
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));

    began = std::chrono::steady_clock::now();
    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        parker.unpark();
    });
    parker.park_for(std::chrono::seconds(10));
    waker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(5));

    began = std::chrono::steady_clock::now();
    // Also shows that a wake is used up by the wait it ends: a leftover one would let this call
    // return before its 20 ms.
    parker.park_for(std::chrono::milliseconds(20));  // nobody wakes it: the timeout ends the wait
    EXPECT_GE(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(20));
}

TEST(OutputBackend, StartingTwiceFails) {
    Rig rig;
    auto again = rig.backend->start_source(std::make_unique<RampRenderer>(rig.log));
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().to_string(), "output backend started twice");
}

TEST(OutputBackend, NoticesTearDownAndReopen) {
    struct Case {
        const char* what;
        bool lost, default_changed, rate_changed;
        std::optional<DeviceSetup> next;
        std::vector<std::pair<Kind, std::string>> events;
        std::uint64_t reopens;
    };
    // The reopen counter rises with each teardown and each failed attempt, not with a successful
    // opening. The unplugged device is dropped and then refused, which makes 2; the other rows are
    // dropped once and open again in the same call.
    const Case cases[] = {
        {"unplugged", true, false, false, std::nullopt,
         {{Kind::Dropped, "the output device went away"}, {Kind::Refused, "no default output device"}}, 2},
        {"new default", false, true, false, renamed("Headphones", "fake-1"),
         {{Kind::Dropped, "the system default output changed"}, {Kind::Opened, "Headphones"}}, 1},
        {"new rate", false, false, true, renamed("Fake Speakers", "fake-0", 44100),
         {{Kind::Dropped, "the device's sample rate changed"}, {Kind::Opened, "Fake Speakers"}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        const std::uint64_t blocks = rig.wait_full();
        (void)rig.backend->service();
        rig.host->set_default(c.next);
        // The flags are raised by hand, which stands in for the watcher and spares the test its
        // half-second wait.
        auto& notices = *rig.backend->shared()->notices;
        notices.lost = c.lost;
        notices.default_changed = c.default_changed;
        notices.rate_changed = c.rate_changed;
        auto report = rig.backend->service();
        EXPECT_EQ(kinds(report.events), c.events);
        EXPECT_EQ(rig.backend->reopens(), c.reopens);
        // The ring is kept across a reopen, even at 44100 Hz, where a fresh backend would have
        // made one of 9844.
        EXPECT_EQ(rig.backend->ring_capacity(), 10624u);
        if (c.rate_changed) {
            // The renderer learns the new rate before its next block.
            EXPECT_TRUE(eventually([&] { return rig.log->rate == 44100; }));
            // The ring was full and nothing was read from it, so the count had not moved when the
            // rate arrived.
            EXPECT_EQ(rig.log->blocks_at_rate_change, blocks);
            EXPECT_EQ(rig.backend->sample_rate(), 44100u);
            EXPECT_EQ(report.events.back().sample_rate, 44100u);
        }
        // Nothing more happens until the next notice or the next second.
        EXPECT_TRUE(rig.backend->service().events.empty());
    }
}

TEST(OutputBackend, TwoNoticesAreActedOnOneCallAtATime) {
    Rig rig;
    (void)rig.backend->service();
    rig.backend->shared()->notices->lost = true;
    rig.backend->shared()->notices->default_changed = true;
    using Events = std::vector<std::pair<Kind, std::string>>;
    // One service() call handles one notice, the lost device first. The other flag stays up for
    // the next call, so the healthy device is torn down twice.
    EXPECT_EQ(kinds(rig.backend->service().events),
              (Events{{Kind::Dropped, "the output device went away"}, {Kind::Opened, "Fake Speakers"}}));
    EXPECT_EQ(kinds(rig.backend->service().events),
              (Events{{Kind::Dropped, "the system default output changed"}, {Kind::Opened, "Fake Speakers"}}));
    EXPECT_TRUE(rig.backend->service().events.empty());
    EXPECT_EQ(rig.backend->reopens(), 2u);
}

TEST(OutputBackend, RetriesOncePerSecondAndCountsReopens) {
    DeviceSetup busy;
    busy.build_error = "busy";
    Rig rig(busy);
    auto report = rig.backend->service();
    EXPECT_EQ(kinds(report.events),
              (std::vector<std::pair<Kind, std::string>>{{Kind::Refused, "Fake Speakers — opening an output stream on Fake Speakers: busy"}}));
    // A device that will not open is not an error of start_source(): the backend stays alive
    // without a stream and tries again from service().
    EXPECT_EQ(rig.backend->stage(), OutputBackend::StageKind::Idle);
    EXPECT_EQ(rig.backend->reopens(), 1u);

    // A notice while idle changes nothing; the retry waits for a whole second.
    rig.backend->shared()->notices->lost = true;
    rig.host->set_default(DeviceSetup{});
    // The device would open now, but less than a second has passed since the failed attempt.
    EXPECT_TRUE(rig.backend->service().events.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(1010));
    report = rig.backend->service();
    ASSERT_EQ(report.events.size(), 1u);
    EXPECT_EQ(report.events[0].kind, Kind::Opened);
    EXPECT_EQ(rig.backend->reopens(), 1u);

    // The ring went on from where it was: the device reads the ramp from its start.
    auto pulled = rig.host->pull<float>(4);
    EXPECT_EQ(pulled, (std::vector<float>{ramp(0), ramp(1), ramp(2), ramp(3), ramp(4), ramp(5), ramp(6), ramp(7)}));

    // A teardown and a failed description in the same call.
    rig.host->set_default(std::nullopt);
    rig.backend->shared()->notices->lost = true;
    report = rig.backend->service();
    EXPECT_EQ(report.events.size(), 2u);
    EXPECT_EQ(rig.backend->reopens(), 3u);
}

TEST(OutputBackend, RingNotHandedBackWithin250MsIsFinal) {
    {
        DeviceSetup busy;
        busy.build_error = "busy";
        engine::env::ScopedEnv env{{"QUARNEL_AUDIO_NO_RT", "1"}};
        // Built by hand because the host has to be told to keep failed callbacks before the
        // backend starts, and Rig starts it in its constructor.
        auto host = std::make_shared<FakeHost>();
        host->keep_failed_callbacks = true;  // the layer keeps the IO operation of the failed build
        host->set_default(busy);
        auto backend = std::make_unique<OutputBackend>(OutputSettings{}, host);
        ASSERT_TRUE(backend->setup(128));
        const auto before = std::chrono::steady_clock::now();
        ASSERT_TRUE(backend->start_source(std::make_unique<RampRenderer>(std::make_shared<RampLog>())));
        // The ring's reading end travels inside the IO operation, and the backend waits 250 ms for
        // it to come back. start_source() still reports success; the outcome shows in the stage
        // and in the Gone event.
        EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(250));
        EXPECT_EQ(backend->stage(), OutputBackend::StageKind::Dead);
        EXPECT_EQ(kinds(backend->service().events),
                  (std::vector<std::pair<Kind, std::string>>{
                      {Kind::Gone, "ring consumer lost while opening Fake Speakers — opening an output stream on Fake Speakers: busy"}}));
    }
    {
        Rig rig;
        (void)rig.backend->service();
        auto held = rig.host->stream();  // the stream outlives its teardown, and its IO operation with it
        rig.backend->shared()->notices->default_changed = true;
        // After the drop there is no attempt to open the new device, since a stream without the
        // ring would have nothing to play.
        EXPECT_EQ(kinds(rig.backend->service().events),
                  (std::vector<std::pair<Kind, std::string>>{{Kind::Dropped, "the system default output changed"},
                                                             {Kind::Gone, "the IO closure never returned the ring"}}));
        EXPECT_EQ(rig.backend->stage(), OutputBackend::StageKind::Dead);
    }
}

TEST(OutputBackend, NoRealtimeSwitchKeepsNormalPriorityWhateverItsValue) {
    // The presence of the variable decides, not its content: 0 has the same effect as 1. The log
    // line is fixed text and reads =1 in either case.
    for (const char* value : {"", "0", "1"}) {
        SCOPED_TRACE(value);
        engine::log::clear_recent();
        Rig rig({}, {}, value);
        (void)rig.wait_full();
        const auto lines = engine::log::recent();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("audio: render thread could not go realtime (QUARNEL_AUDIO_NO_RT=1); using user-interactive QoS") != std::string::npos;
        }));
    }
}

// SDL's disk driver writes the raw stream to a file; what reaches it must be the offline render.
std::shared_ptr<device::Host> disk_host(const std::filesystem::path& file) {
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    // SDL reads the driver variable when its audio starts. If an earlier test has already started
    // it, setting the variable is too late, and the check below switches to the disk driver
    // directly.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) ::setenv("SDL_AUDIODRIVER", "disk", 1);
    auto host = device::sdl_host();
    (void)host->default_output_device();
    if (SDL_GetCurrentAudioDriver() == nullptr || std::strcmp(SDL_GetCurrentAudioDriver(), "disk") != 0) {
        EXPECT_EQ(SDL_AudioInit("disk"), 0) << SDL_GetError();
    }
    return host;
}

std::vector<float> read_floats(const std::filesystem::path& file) {
    // Four bytes make one float, and an incomplete float at the end is dropped. Copying the bytes
    // avoids reading them through a misaligned pointer.
    const std::string bytes = quarnel_app_test::slurp(file);
    std::vector<float> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

TEST(OutputDiskDriver, BytesWrittenEqualTheOfflineRender) {
    quarnel_app_test::TempDir dir;
    const auto file = dir.path() / "out.raw";
    auto host = disk_host(file);

    engine::env::ScopedEnv env{{"QUARNEL_AUDIO_NO_RT", "1"}};
    auto log = std::make_shared<RampLog>();
    std::uint64_t underruns = 0;
    {
        // The inner scope destroys the backend, and with it the stream, before the file is read,
        // so nothing is being written during the comparison.
        auto backend = std::make_unique<OutputBackend>(OutputSettings{}, host);
        auto rate = backend->setup(128);
        ASSERT_TRUE(rate) << rate.error().to_string();
        ASSERT_TRUE(backend->start_source(std::make_unique<RampRenderer>(log)));
        auto report = backend->service();
        ASSERT_FALSE(report.events.empty());
        ASSERT_EQ(report.events[0].kind, Kind::Opened) << report.events[0].text;
        // A stereo float frame takes 8 bytes, so this waits for 4096 frames, or eight device
        // buffers.
        EXPECT_TRUE(eventually([&] { return std::filesystem::exists(file) && std::filesystem::file_size(file) >= 8 * 4096; }));
        underruns = backend->service().underruns;
    }
    EXPECT_EQ(underruns, 0u);
    const std::vector<float> written = read_floats(file);
    ASSERT_EQ(written.size() % 2, 0u);
    // SDL writes whole buffers of silence while the device is still paused, before the stream plays.
    constexpr std::size_t BUFFER = 2 * 512;
    std::size_t start = 0;
    // Skips whole buffers only, so the comparison begins on a buffer boundary. A buffer of 1024
    // ramp samples holds nonzero values, so the loop cannot run into the stream itself.
    while (start + BUFFER <= written.size() &&
           std::all_of(written.begin() + start, written.begin() + start + BUFFER, [](float f) { return f == 0.0f; }))
        start += BUFFER;
    ASSERT_GE(written.size() - start, 8u * BUFFER);
    std::vector<float> offline(written.size() - start);
    for (std::size_t i = 0; i < offline.size(); ++i) offline[i] = ramp(i);
    EXPECT_EQ(std::memcmp(written.data() + start, offline.data(), offline.size() * 4), 0) << "after " << start << " samples of silence";
}

// The engine's mix through the backend and SDL's disk driver, against the same mix rendered offline
// block by block: from the block where the sound starts, the file holds the same samples.
TEST(OutputDiskDriver, EngineMixReachesTheFileAsRenderedOffline) {
    quarnel_app_test::TempDir dir;
    const auto file = dir.path() / "engine.raw";
    auto host = disk_host(file);
    engine::env::ScopedEnv env{{"QUARNEL_AUDIO_NO_RT", "1"}};

    constexpr std::size_t SOUND_FRAMES = 4800;
    auto frames = std::make_shared<std::vector<engine::audio::Frame>>();
    for (std::size_t i = 0; i < SOUND_FRAMES; ++i) frames->push_back({ramp(2 * i), ramp(2 * i + 1)});
    const engine::audio::StaticSoundData sound{48000, frames, {}};

    {
        auto manager = engine::audio::AudioManager::create({}, std::make_unique<OutputBackend>(OutputSettings{}, host));
        ASSERT_TRUE(manager) << manager.error().to_string();
        ASSERT_TRUE(manager->play(sound));
        // Bytes per sample, times channels, times frames. The ring's 5312 frames may have been
        // mixed before play() and have to drain first; then come the sound's 4800 frames and 2048
        // to spare.
        const std::uintmax_t enough = 4 * 2 * (10624 / 2 + SOUND_FRAMES + 2048);
        EXPECT_TRUE(eventually([&] { return std::filesystem::exists(file) && std::filesystem::file_size(file) >= enough; }));
    }
    auto offline_backend = std::make_unique<engine::audio::OfflineBackend>(48000);
    // The handle is fetched before the backend is moved into the manager, as it is the way to ask
    // for blocks afterwards.
    auto output = offline_backend->output();
    auto offline_manager = engine::audio::AudioManager::create({}, std::move(offline_backend));
    ASSERT_TRUE(offline_manager);
    ASSERT_TRUE(offline_manager->play(sound));
    std::vector<float> offline;
    for (std::size_t block = 0; block < (SOUND_FRAMES + 1024) / 256; ++block)
        for (const auto& f : output->render(256)) offline.insert(offline.end(), {f.left, f.right});

    const std::vector<float> written = read_floats(file);
    // Finds the start of the sound in either stream. This works because the sound's first sample
    // is ramp(0) = -0.5 and the mix before it is silent.
    const auto first = [](const std::vector<float>& v) {
        return std::find_if(v.begin(), v.end(), [](float x) { return x != 0.0f; }) - v.begin();
    };
    const auto live_start = first(written), offline_start = first(offline);
    ASSERT_LT(live_start, static_cast<std::ptrdiff_t>(written.size()));
    ASSERT_EQ(offline_start % 512, 0);  // the sound starts with a block
    ASSERT_EQ(live_start % 2, 0);
    // The two streams end at different points, so the shared length is compared. It must cover at
    // least the whole sound, 9600 samples.
    const std::size_t n = std::min(written.size() - live_start, offline.size() - offline_start);
    ASSERT_GE(n, 2 * SOUND_FRAMES);
    EXPECT_EQ(std::memcmp(written.data() + live_start, offline.data() + offline_start, n * 4), 0);
}

}  // namespace
}  // namespace quarnel_app::sound::output
