// The program's one audio engine instance and its fixed routing: a main track carrying the master
// volume, the meter, the limiter and the output gate; one spatial sub-track per 3D sound; a silent
// reverb send that wet sounds feed; one listener. It lives on the main thread; the render side is
// reached only through the engine's latest-value command channels and the shared statistics.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/audio/backend.hpp"
#include "engine/audio/manager.hpp"
#include "engine/audio/offline_backend.hpp"
#include "engine/audio/sound.hpp"
#include "engine/audio/track.hpp"
#include "engine/core/error.hpp"
#include "quarnel_app/game/sound/meter.hpp"
#include "quarnel_app/game/sound/mix_tap.hpp"
#include "quarnel_app/game/sound/output.hpp"

namespace quarnel_app::sound::mixer {

// The ceiling of simultaneous 3D sounds.
inline constexpr std::size_t SPATIAL_VOICE_CAPACITY = 512;
inline constexpr std::uint32_t DEFAULT_IO_BUFFER_FRAMES = 512;
inline constexpr std::uint32_t DEFAULT_MIX_AHEAD_MS = 100;
inline constexpr double VOLUME_GLIDE_SECONDS = 0.015;

// The mix-ahead from the stored `SoundBufferSize`: a finite number rounded and clamped to
// 10..1000, else 100.
[[nodiscard]] std::uint32_t mix_ahead_ms_from(const std::optional<std::string>& stored);
// The device buffer from `QUARNEL_IO_BUFFER`: an unsigned number above 0, else 512.
[[nodiscard]] std::uint32_t io_buffer_frames_from(const std::optional<std::string>& value);

// What the output is opened with: the device buffer and how far the render thread mixes ahead.
struct BufferSettings {
    std::uint32_t io_buffer_frames = DEFAULT_IO_BUFFER_FRAMES;
    std::uint32_t mix_ahead_ms = DEFAULT_MIX_AHEAD_MS;
};
// Reads the stored `SoundBufferSize` (before the settings exist) and `QUARNEL_IO_BUFFER`.
[[nodiscard]] BufferSettings read_buffer_settings();

// What the output reports between frames: its events and figures since the previous service.
using OutputEvent = output::Event;
using OutputReport = output::OutputReport;

struct OutputPoll {
    OutputReport report;
    // The output's current rate, when it has one.
    std::optional<std::uint32_t> sample_rate;
    std::uint64_t reopens = 0;
};

// The engine backend the mixer runs over, with the main thread's service step between frames.
class MixerOutput : public engine::audio::Backend {
public:
    virtual OutputPoll service() = 0;
    // The rate the output device will run at, asked before setup; none when it cannot be described.
    virtual std::optional<std::uint32_t> describe_rate() = 0;
};

// A backend without a device that renders on request (tests, offline renders); `queue` scripts
// what the next services report.
class OfflineMixerOutput final : public MixerOutput {
public:
    explicit OfflineMixerOutput(std::uint32_t sample_rate) : inner_(sample_rate), sample_rate_(sample_rate) {}
    engine::Result<std::uint32_t> setup(std::size_t internal_buffer_frames) override { return inner_.setup(internal_buffer_frames); }
    engine::Result<void> start(std::unique_ptr<engine::audio::Renderer> renderer) override { return inner_.start(std::move(renderer)); }
    OutputPoll service() override;
    std::optional<std::uint32_t> describe_rate() override { return sample_rate_; }
    void queue(OutputPoll poll) { polls_.push_back(std::move(poll)); }
    [[nodiscard]] std::shared_ptr<engine::audio::OfflineOutput> output() const { return inner_.output(); }

private:
    engine::audio::OfflineBackend inner_;
    std::uint32_t sample_rate_;
    std::uint64_t reopens_ = 0;
    std::deque<OutputPoll> polls_;
};

// The program's output: the output backend over the platform's default device.
class DeviceOutput final : public MixerOutput {
public:
    DeviceOutput(BufferSettings settings, std::shared_ptr<output::device::Host> host);
    engine::Result<std::uint32_t> setup(std::size_t internal_buffer_frames) override { return backend_.setup(internal_buffer_frames); }
    engine::Result<void> start(std::unique_ptr<engine::audio::Renderer> renderer) override { return backend_.start(std::move(renderer)); }
    OutputPoll service() override;
    std::optional<std::uint32_t> describe_rate() override { return backend_.probe_sample_rate(); }

private:
    output::OutputBackend backend_;
};

// The output figures gathered since the mix health report last took them.
using CycleStats = output::OutputFigures;

struct HealthSummary {
    std::uint64_t underruns_total = 0;
    std::uint64_t reopens_total = 0;
    std::uint64_t spatial_refused = 0;
    // Streams that failed while decoding, whoever took their errors.
    std::uint64_t stream_errors_total = 0;
    float load_now = 0;
    float load_peak = 0;
};

struct Spatial {
    engine::audio::SpatialTrackHandle track;
    engine::audio::SoundHandle sound;
};

class Mixer {
public:
    // With a probe folder and a describable output, the main track records "pre.wav" and
    // "post.wav" there, around the limiter.
    static engine::Result<Mixer> create(std::unique_ptr<MixerOutput> output,
                                        const std::optional<std::filesystem::path>& probe_folder = std::nullopt);
    // Over the default output device, with the buffer settings read from the stored settings and
    // the environment.
    static engine::Result<Mixer> open(std::shared_ptr<output::device::Host> host = output::device::sdl_host(),
                                      const std::optional<std::filesystem::path>& probe_folder = std::nullopt);

    // Master volume from a linear gain.
    void set_master(float gain);
    void set_limiter(bool on);
    void set_output_gate(bool open);
    void set_listener(glm::vec3 position, glm::quat rotation);

    engine::Result<engine::audio::SoundHandle> play_2d(engine::audio::StaticSoundData sound);
    engine::Result<Spatial> play_3d(engine::audio::StaticSoundData sound, glm::vec3 position, bool wet);
    engine::Result<engine::audio::StreamHandle> play_stream(engine::audio::StreamingSoundData stream);
    // The oldest error the engine queued for this stream; the errors of other streams are kept for
    // their owners to take.
    std::optional<engine::Error> take_stream_error(const engine::audio::StreamHandle& stream);

    // Services the output, logs its events and folds its figures into the cycle statistics.
    HealthSummary poll_health();

    [[nodiscard]] std::optional<std::uint32_t> device_rate() const { return device_rate_; }
    // The frame counter of the "pre.wav" tap; null without one.
    [[nodiscard]] const mix_tap::FramesSeen& pre_tap_frames() const { return pre_tap_frames_; }
    [[nodiscard]] meter::MixStats& stats() { return *meter_state_; }
    [[nodiscard]] bool limiter_on() const { return limiter_on_->load(std::memory_order_relaxed); }
    [[nodiscard]] engine::audio::ReverbHandle reverb() const { return reverb_; }
    [[nodiscard]] engine::audio::SendTrackHandle& reverb_send() { return reverb_send_; }
    [[nodiscard]] engine::audio::AudioManager& manager() { return manager_; }
    // Takes the cycle statistics and leaves them empty.
    CycleStats take_cycle_stats() { return std::exchange(cycle_stats_, CycleStats{}); }
    // The highest render load since the last take.
    float take_load_peak() { return std::exchange(load_peak_, 0.0f); }

private:
    explicit Mixer(engine::audio::AudioManager manager) : manager_(std::move(manager)) {}
    void log_event(const OutputEvent& event) const;
    void merge_figures(const OutputReport& figures);
    void collect_stream_errors();

    engine::audio::AudioManager manager_;
    std::optional<std::uint32_t> device_rate_;
    mix_tap::FramesSeen pre_tap_frames_;
    engine::audio::ListenerHandle listener_;
    engine::audio::SendTrackHandle reverb_send_;
    engine::audio::ReverbHandle reverb_;
    std::shared_ptr<meter::MixStats> meter_state_;
    std::shared_ptr<std::atomic<bool>> limiter_on_;
    engine::audio::VolumeControlHandle master_gain_;
    engine::audio::VolumeControlHandle output_gate_;
    CycleStats cycle_stats_;
    std::deque<engine::audio::StreamError> stream_errors_;
    std::uint64_t underruns_total_ = 0;
    std::uint64_t reopens_total_ = 0;
    std::uint64_t spatial_refused_ = 0;
    std::uint64_t stream_errors_total_ = 0;
    float load_now_ = 0;
    float load_peak_ = 0;
};

// Moves a spatial sub-track at once (a sound following its source).
void set_track_position(engine::audio::SpatialTrackHandle& track, glm::vec3 position);

}  // namespace quarnel_app::sound::mixer
