// The sound probe: a capture tool for chasing sound defects. While QUARNEL_SOUND_PROBE switches it
// on, the mix before and after the limiter goes to "pre.wav" and "post.wav" (mix taps) and a
// timeline of JSON lines to "timeline.jsonl": levels and voices every 50 ms, deadline misses,
// engine refusals, stream errors, every kit that starts and the F9 markers. Lines are formatted on
// the main thread and written by a "sound-probe" thread; every 5 s and at exit a plain-language
// summary goes to the log.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <string_view>

#include "engine/app/fwd.hpp"
#include "engine/core/channel.hpp"
#include "quarnel_app/game/sound/mix_tap.hpp"
#include "quarnel_app/game/sound/mixer.hpp"

namespace quarnel_app::sound::probe {

inline constexpr double TICK_SECONDS = 0.05;
inline constexpr double SUMMARY_SECONDS = 5.0;

// What the probe gathers between two summaries.
struct Summary {
    std::uint64_t over = 0;
    std::uint64_t nan = 0;
    std::uint64_t max_voices = 0;
    std::uint64_t deadline_misses = 0;
    std::uint64_t refused = 0;
    std::uint64_t stolen = 0;
    std::uint64_t denied = 0;
    float max_peak = 0.0f;
    float min_gain = 1.0f;
    float max_load = 0.0f;
};

// What one tick reads from the mixer and the kit player. The counters are cumulative; the mix
// figures are those drained at this tick.
struct TickInput {
    float peak = 0.0f;
    std::uint64_t over = 0;
    float gain = 1.0f;
    std::uint64_t nan = 0;
    // The peak render load since the last tick, as a fraction of the render deadline.
    float load = 0.0f;
    std::uint64_t deadline_misses = 0;
    std::uint64_t refused = 0;
    std::uint64_t stream_errors = 0;
    std::uint64_t voices_stolen = 0;
    std::uint64_t voices_denied = 0;
    std::uint64_t copies_dropped = 0;
};

// Where the probe reads what it records. The sound plug-in's systems answer it from the mixer and
// the kit player; tests answer it from a script.
class TickSource {
public:
    virtual ~TickSource() = default;
    // Kit channels plus the streams' voices, read every frame.
    virtual std::uint64_t voices_in_use() = 0;
    // Polls the mixer's health and drains its statistics; called once per tick.
    virtual TickInput poll() = 0;
};

// What the kit player and the streams report to a tick: voices in use (kit channels plus the
// streams' voices) and their cumulative counters.
struct KitCounts {
    std::uint64_t voices_in_use = 0;
    std::uint64_t voices_stolen = 0;
    std::uint64_t voices_denied = 0;
    std::uint64_t copies_dropped = 0;
};

// A tick source over the mixer: its health poll (deadline misses, engine refusals, failed streams,
// peak load), its drained statistics, and the kit side through `kits`.
class MixerSource final : public TickSource {
public:
    MixerSource(mixer::Mixer& mixer, std::function<KitCounts()> kits) : mixer_(mixer), kits_(std::move(kits)) {}
    std::uint64_t voices_in_use() override { return kits_ ? kits_().voices_in_use : 0; }
    TickInput poll() override;

private:
    mixer::Mixer& mixer_;
    std::function<KitCounts()> kits_;
};

// The folder named by QUARNEL_SOUND_PROBE, created with its parents, or none (with a warning when
// it was asked for and cannot be had).
[[nodiscard]] std::optional<std::filesystem::path> output_dir();

// A kit name as it stands inside a JSON string: '"' and '\' take a backslash, control characters
// become spaces.
[[nodiscard]] std::string escape(std::string_view name);

// Logs the plain-language summary.
void speak(const Summary& summary, std::uint32_t sample_rate);

class Probe {
public:
    // Opens the timeline and starts its writer. A timeline that cannot be created is a warning: the
    // probe runs on and its lines go nowhere. A writer thread that cannot start is fatal.
    static Probe start(std::filesystem::path folder, std::uint32_t sample_rate, mix_tap::FramesSeen frames_seen,
                       const mix_tap::ThreadStarter& start_writer = mix_tap::start_thread);
    Probe(Probe&&) noexcept = default;
    Probe& operator=(Probe&&) noexcept = default;
    // Waits until the writer has written every line sent before.
    ~Probe();

    // Appends one timeline line; `fields` are the members after "ev", already formatted (may be empty).
    void event(std::string_view name, std::string_view fields);
    // A kit that started: its id, name, category ("sfx", "music", "ambience") and mode ("2d",
    // "3d dry", "3d wet").
    void note_play(std::uint32_t kit, std::string_view name, std::string_view category, std::string_view mode);

    // One frame of the probe's tick system: every 50 ms (and on the exit frame) a "tick" line,
    // every 5 s (and on exit) a summary; on exit the "end" line and the closing banner.
    void tick(std::chrono::duration<double> frame_time, bool exiting, TickSource& source);
    // F9 went down: stamps a marker at the current sample.
    void mark();

    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }
    [[nodiscard]] std::uint32_t markers() const { return markers_; }

private:
    Probe(std::filesystem::path folder, std::uint32_t sample_rate, mix_tap::FramesSeen frames_seen);
    [[nodiscard]] std::uint64_t frames_now() const;
    void send(std::string line);
    void send_meta();

    std::optional<engine::Sender<std::string>> lines_;
    std::shared_future<void> finished_;
    std::filesystem::path folder_;
    std::chrono::steady_clock::time_point started_;
    double since_tick_ = 0.0;
    double since_summary_ = 0.0;
    mix_tap::FramesSeen frames_seen_;
    Summary summary_;
    TickInput last_;
    std::uint32_t sample_rate_ = 0;
    std::uint32_t markers_ = 0;
};

// Adds the systems `tick` (every frame: the probe's tick over the mixer and the kit channels, on the
// real frame time; the frame that sees an application-exit message closes the timeline) and
// `marker` (F9 going down stamps a marker), both in the update schedule. They read the probe and
// the mixer from `SoundOutput` and do nothing while either is absent.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::probe
