// The program's output backend for the audio engine: the render thread "audio-render" runs the
// engine's renderer ahead of the device into a lock-free ring of interleaved stereo floats; the
// device's data callback drains it through `io_cycle`, which keeps the health counters; and the
// stream lifecycle (open, tear down on a device notice, get the ring's read end back, reopen) is
// driven from the main thread by `service`, which also reports events and health to the mixer.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/audio/backend.hpp"
#include "engine/core/error.hpp"
#include "engine/core/spsc_ring.hpp"
#include "quarnel_app/game/sound/output/device.hpp"

namespace quarnel_app::sound::output {

// What the render thread renders from: the three operations of the audio engine's renderer that
// the backend uses (the engine's renderer in the program, a fixed source in tests).
class RenderSource {
public:
    virtual ~RenderSource() = default;
    virtual void on_change_sample_rate(std::uint32_t rate) = 0;
    virtual void on_start_processing() = 0;
    // Fills an interleaved buffer of `channels` channels.
    virtual void process(std::span<float> buffer, std::uint16_t channels) = 0;
};

struct OutputSettings {
    std::uint32_t io_buffer_frames = 512;  // the device buffer asked for, in frames
    std::uint32_t mix_ahead_ms = 100;      // how far the render thread keeps ahead of the device
};

struct Event {
    enum class Kind : std::uint8_t { Opened, Dropped, Refused, Gone };
    Kind kind = Kind::Opened;
    // Opened: the device name; Dropped: the reason; Refused and Gone: the message.
    std::string text;
    // Opened only.
    std::uint32_t sample_rate = 0;
    std::uint32_t buffer_frames = 0;
    std::uint32_t mix_ahead_ms = 0;
    std::uint32_t device_latency_frames = 0;

    bool operator==(const Event&) const = default;
};

// The output's figures over a stretch of IO cycles: the least lead and fill, the worst IO, gap and
// render times, the under-runs, and the buffer and block lengths last seen.
struct OutputFigures {
    std::optional<double> min_lead_ms;
    std::optional<double> min_fill_ms;
    std::uint64_t io_cycles = 0;
    double max_io_ms = 0;
    double max_gap_ms = 0;
    std::uint64_t underruns = 0;
    double underrun_ms = 0;
    double max_render_ms = 0;
    double buffer_ms = 0;
    double block_ms = 0;
};

struct OutputReport : OutputFigures {
    std::uint64_t render_blocks = 0;
    std::vector<Event> events;
};

// Wakes a parked thread without a lock (a futex word), so the device callback can wake the render
// thread.
class Parker {
public:
    void unpark() noexcept;
    // Returns when woken (a wake before the call counts) or after `timeout`.
    void park_for(std::chrono::nanoseconds timeout) noexcept;

private:
    alignas(4) std::atomic<std::uint32_t> word_{0};
};

struct Control {
    std::atomic<bool> render_thread{false};  // set once by start: the thread below may be woken
    Parker render_wake;
    std::atomic<std::uint32_t> pending_rate{0};  // 0: none
    std::atomic<bool> stop{false};
};

// Written by the render thread and the IO operation, read and reset by `service`.
struct Shared {
    std::shared_ptr<device::Notices> notices = std::make_shared<device::Notices>();
    std::atomic<std::uint64_t> io_cycles{0};
    std::atomic<std::int64_t> min_lead_ns{std::numeric_limits<std::int64_t>::max()};
    std::atomic<std::uint64_t> max_io_ns{0};
    std::atomic<std::uint64_t> max_gap_ns{0};
    std::atomic<std::uint64_t> underruns{0};
    std::atomic<std::uint64_t> underrun_frames{0};
    std::atomic<std::uint64_t> min_fill_frames{std::numeric_limits<std::uint64_t>::max()};
    std::atomic<std::uint64_t> max_render_ns{0};
    std::atomic<std::uint64_t> render_blocks{0};
    Control control;

    void wake_render_thread() noexcept {
        if (control.render_thread.load(std::memory_order_acquire)) control.render_wake.unpark();
    }
};

using SampleProducer = engine::SpscProducer<float>;
using SampleConsumer = engine::SpscConsumer<float>;

// One IO cycle: fills `out` (interleaved stereo) from the ring, silence for what is missing.
// `deadline_ns` is the chunk's playback deadline on device::now_ns, 0 when the device gave none.
void io_cycle(std::span<float> out, std::uint64_t deadline_ns, SampleConsumer& consumer, Shared& shared,
              std::uint64_t& last_deadline_ns) noexcept;

// The body of "audio-render".
void render_loop(std::unique_ptr<RenderSource> renderer, SampleProducer ring, std::shared_ptr<Shared> shared,
                 std::uint64_t period_ns);

// The sample ring's capacity in samples: 2 × (mix ahead in frames + the clamped device buffer).
[[nodiscard]] std::size_t ring_samples(std::uint32_t mix_ahead_ms, std::uint32_t sample_rate, std::uint32_t device_buffer_frames);

// Waits up to 250 ms for the sample ring's read end to come back.
[[nodiscard]] std::optional<SampleConsumer> take_back(engine::SpscConsumer<SampleConsumer> back);

class OutputBackend final : public engine::audio::Backend {
public:
    enum class StageKind : std::uint8_t { Configured, Running, Idle, Dead };

    explicit OutputBackend(OutputSettings settings, std::shared_ptr<device::Host> host = device::sdl_host());
    // Describes the default output device; returns its sample rate. The engine's internal buffer
    // size is not used here.
    [[nodiscard]] engine::Result<std::uint32_t> setup(std::size_t internal_buffer_frames) override;
    // Starts the render thread over the engine's renderer and opens the first stream.
    [[nodiscard]] engine::Result<void> start(std::unique_ptr<engine::audio::Renderer> renderer) override;
    // The same over any source of blocks.
    [[nodiscard]] engine::Result<void> start_source(std::unique_ptr<RenderSource> source);
    [[nodiscard]] OutputReport service();
    [[nodiscard]] std::optional<std::uint32_t> probe_sample_rate();

    [[nodiscard]] std::uint32_t sample_rate() const noexcept { return sample_rate_; }
    [[nodiscard]] std::uint32_t buffer_frames() const noexcept { return buffer_frames_; }
    [[nodiscard]] std::uint64_t reopens() const noexcept { return reopens_; }
    [[nodiscard]] StageKind stage() const noexcept;
    // 0 before start.
    [[nodiscard]] std::size_t ring_capacity() const noexcept { return ring_capacity_; }
    [[nodiscard]] std::uint64_t render_period_ns() const noexcept { return period_ns_; }
    [[nodiscard]] const std::shared_ptr<Shared>& shared() const noexcept { return shared_; }

    OutputBackend(const OutputBackend&) = delete;
    OutputBackend& operator=(const OutputBackend&) = delete;
    ~OutputBackend() override;

private:
    struct Configured {
        device::Device device;
    };
    struct Running {
        // Declared first so that it goes last: the watcher stops before the stream it polls.
        engine::SpscConsumer<SampleConsumer> back;
        device::Stream stream;
        device::Listeners listeners;
    };
    struct Idle {
        SampleConsumer consumer;
        std::chrono::steady_clock::time_point since;
    };
    struct Dead {};

    // The open step: the stage must be Idle.
    Event open(device::Device device);
    void stop_running(Running& running);

    std::shared_ptr<device::Host> host_;
    // Before setup there is nothing to start: the stage reads Dead.
    std::variant<Configured, Running, Idle, Dead> stage_{Dead{}};
    std::vector<Event> events_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::uint32_t io_buffer_frames_ = 512;
    std::uint32_t mix_ahead_ms_ = 100;
    std::thread render_join_;
    std::uint32_t sample_rate_ = 0;
    std::uint32_t buffer_frames_ = 0;
    std::uint64_t reopens_ = 0;
    std::size_t ring_capacity_ = 0;
    std::uint64_t period_ns_ = 0;
};

}  // namespace quarnel_app::sound::output
