// The output backend: render thread, IO cycle and the stream lifecycle.
#include "quarnel_app/game/sound/output.hpp"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/switches.hpp"

namespace quarnel_app::sound::output {

// ---- waking the render thread ------------------------------------------------------------------

void Parker::unpark() noexcept {
    // The word is a single permit, 1 when a wake is pending. Only the step from 0 to 1 makes the
    // system call, so repeated unparks before the thread runs cost one exchange each. The release
    // pairs with the acquire in park_for.
    if (word_.exchange(1, std::memory_order_release) == 0)
        syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

void Parker::park_for(std::chrono::nanoseconds timeout) noexcept {
    // A permit left by an earlier unpark is used up here and the call returns without sleeping.
    if (word_.exchange(0, std::memory_order_acquire) == 1) return;
    // A negative timeout becomes 0, since the kernel rejects a negative timespec.
    const auto ns = std::max<std::int64_t>(timeout.count(), 0);
    timespec ts{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
    // The kernel sleeps only if the word is still 0. An unpark that lands after the exchange above
    // has set it to 1, so the wait returns at once and the wake is not missed.
    syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(&word_), FUTEX_WAIT_PRIVATE, 0, &ts, nullptr, 0);
    // Clears the permit that ended the wait. Callers must recheck their conditions after every
    // return, as render_loop does with the stop flag, the pending rate and the ring space.
    word_.store(0, std::memory_order_relaxed);
}

// ---- atomics ------------------------------------------------------------------------------------

template <class T>
void lower_to(std::atomic<T>& slot, T value) noexcept {
    // A failed exchange reloads seen, so the loop ends either when the value is stored or when
    // another thread has already put something as low there.
    T seen = slot.load(std::memory_order_relaxed);
    while (value < seen && !slot.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

// The mirror of lower_to: the slot keeps the highest value offered since it was last reset.
template <class T>
void raise_to(std::atomic<T>& slot, T value) noexcept {
    T seen = slot.load(std::memory_order_relaxed);
    while (value > seen && !slot.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}

// ---- the IO side -----------------------------------------------------------------------------------

void io_cycle(std::span<float> out, std::uint64_t deadline_ns, SampleConsumer& consumer, Shared& shared,
              std::uint64_t& last_deadline_ns) noexcept {
    const std::uint64_t start = device::now_ns();
    // A deadline of 0 means the cycle has none, and the lead and gap figures are skipped.
    if (deadline_ns != 0) {
        // Both times are made signed before subtracting, because a late cycle has a negative lead:
        // deadline 1,000,000 and start 1,200,000 give -200,000 ns.
        lower_to(shared.min_lead_ns, static_cast<std::int64_t>(deadline_ns) - static_cast<std::int64_t>(start));
        if (last_deadline_ns != 0)
            raise_to(shared.max_gap_ns, deadline_ns > last_deadline_ns ? deadline_ns - last_deadline_ns : 0);
        last_deadline_ns = deadline_ns;
    }
    const std::size_t available = consumer.slots();
    // The fill is measured before this cycle takes its samples, and in frames: 1000 samples
    // waiting count as 500.
    lower_to(shared.min_fill_frames, static_cast<std::uint64_t>(available / 2));
    // Rounds down to whole stereo frames, 1023 to 1022. Taking half a frame would swap left and
    // right from then on.
    const std::size_t even = available & ~std::size_t{1};
    const std::size_t copied = consumer.pop_into(out.first(std::min(out.size(), even)));
    // Too little was ready, so the rest of the buffer is silence. With 1024 samples wanted and 600
    // ready, 424 are zeroed and one underrun of 212 frames is counted.
    if (even < out.size()) {
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(copied), out.end(), 0.0f);
        shared.underruns.fetch_add(1, std::memory_order_relaxed);
        shared.underrun_frames.fetch_add((out.size() - copied) / 2, std::memory_order_relaxed);
    }
    // The wake follows the pop, so the render thread finds the space that this cycle freed.
    shared.wake_render_thread();
    shared.io_cycles.fetch_add(1, std::memory_order_relaxed);
    const std::uint64_t end = device::now_ns();
    raise_to(shared.max_io_ns, end > start ? end - start : 0);
}

// Holds the ring's read end for a stream's IO operation and hands it back when dropped.
class Returning {
public:
    Returning(SampleConsumer consumer, engine::SpscProducer<SampleConsumer> back)
        : consumer_(std::move(consumer)), back_(std::move(back)) {}
    // A moved-from wrapper holds nothing and hands nothing back.
    Returning(Returning&& o) noexcept
        : consumer_(std::exchange(o.consumer_, std::nullopt)), back_(std::exchange(o.back_, std::nullopt)) {}
    // Assignment would overwrite a read end still held without handing it back, so only
    // construction can move one.
    Returning& operator=(Returning&&) = delete;
    ~Returning() {
        if (consumer_ && back_) (void)back_->push(std::move(*consumer_));  // full: the read end is dropped
    }
    // Must not be called on a moved-from wrapper, as the optional is read unchecked.
    SampleConsumer& consumer() noexcept { return *consumer_; }

private:
    // Optional so that a move can empty it explicitly; a moved-from optional would otherwise still
    // hold a value, and the destructor would push it.
    std::optional<SampleConsumer> consumer_;
    std::optional<engine::SpscProducer<SampleConsumer>> back_;
};

// The IO operation handed to the stream.
struct IoOperation {
    Returning returning;
    std::shared_ptr<Shared> shared;
    // Belongs to the operation, so each new stream starts from 0 and the pause across a reopen is
    // not counted as a gap.
    std::uint64_t last_deadline_ns = 0;

    void operator()(std::span<float> out, std::uint32_t, std::uint64_t deadline_ns) noexcept {
        io_cycle(out, deadline_ns, returning.consumer(), *shared, last_deadline_ns);
    }
};

// Polls for the read end for up to 250 ms, blocking the caller. The pop comes before the time
// check, so one that is already back is found on the first pass. Callers go to Dead on an empty
// result, as nothing can read the ring any more.
std::optional<SampleConsumer> take_back(engine::SpscConsumer<SampleConsumer> back) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
    for (;;) {
        if (auto consumer = back.pop()) return std::move(*consumer);
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// ---- the render side ---------------------------------------------------------------------------

inline constexpr std::size_t BLOCK_SAMPLES = 512;  // 256 stereo frames

// The render thread's body. Each pass applies a pending rate, fills the ring until less than one
// block fits, then sleeps until an IO cycle wakes it or the period runs out.
void render_loop(std::unique_ptr<RenderSource> renderer, SampleProducer ring, std::shared_ptr<Shared> shared,
                 std::uint64_t period_ns) {
    device::name_thread("audio-render");
    // The switch yields a failed result in place of the realtime request. Either failure is only a
    // warning, and the thread mixes on at its ordinary priority.
    engine::Result<device::mmcss::Task> task = quarnel_app::switches::audio_no_rt.present()
                                                   ? engine::Result<device::mmcss::Task>(engine::fail("QUARNEL_AUDIO_NO_RT=1"))
                                                   : device::set_realtime();
    if (task)
        engine::log::debug("audio: render thread scheduled realtime, period {} µs", period_ns / 1000);
    else
        engine::log::warn("audio: render thread could not go realtime ({}); using user-interactive QoS", task.error());

    std::vector<float> block(BLOCK_SAMPLES, 0.0f);
    Control& control = shared->control;
    while (!control.stop.load(std::memory_order_acquire)) {
        // Taking the rate and leaving 0 applies a request once, between blocks. If several arrive
        // before this point, the last one wins.
        if (const std::uint32_t rate = control.pending_rate.exchange(0, std::memory_order_acq_rel); rate != 0)
            renderer->on_change_sample_rate(rate);
        // Space for a whole block is required first, so the push below is not cut short.
        while (ring.slots() >= BLOCK_SAMPLES) {
            const std::uint64_t began = device::now_ns();
            renderer->on_start_processing();
            renderer->process(block, 2);
            ring.push_slice(block);
            shared->render_blocks.fetch_add(1, std::memory_order_relaxed);
            const std::uint64_t took = device::now_ns() - began;
            raise_to(shared->max_render_ns, took);
        }
        // The timeout is a fallback: with no wake from the IO side, the ring is looked at again
        // after about one block's duration.
        control.render_wake.park_for(std::chrono::nanoseconds(period_ns));
    }
    // The block, the realtime class, the renderer and the ring's write end go here, in this order.
    block = {};
    task = engine::fail("stopped");
    renderer.reset();
}

// The capacity in samples: the mix-ahead plus one device buffer, in stereo. 100 ms at 48000 Hz
// with 512 frames gives 2 * (4800 + 512) = 10624. The product is taken in 64 bits, and the
// division rounds down.
std::size_t ring_samples(std::uint32_t mix_ahead_ms, std::uint32_t sample_rate, std::uint32_t device_buffer_frames) {
    const std::uint64_t ahead = static_cast<std::uint64_t>(mix_ahead_ms) * sample_rate / 1000;
    return static_cast<std::size_t>(2 * (ahead + device_buffer_frames));
}

// ---- the backend -------------------------------------------------------------------------------

OutputBackend::OutputBackend(OutputSettings settings, std::shared_ptr<device::Host> host)
    : host_(std::move(host)), io_buffer_frames_(settings.io_buffer_frames), mix_ahead_ms_(settings.mix_ahead_ms),
      buffer_frames_(settings.io_buffer_frames) {}

// Opens no stream; it records the default device and its rate for start_source, which accepts only
// the Configured stage. The requested buffer size is ignored in favour of the one from the
// settings.
engine::Result<std::uint32_t> OutputBackend::setup(std::size_t) {
    auto device = device::default_output(*host_);
    if (!device) return std::unexpected(std::move(device.error()));
    sample_rate_ = device->sample_rate;
    buffer_frames_ = io_buffer_frames_;
    stage_ = Configured{std::move(*device)};
    return sample_rate_;
}

// The engine's renderer as the render thread's source.
class EngineSource final : public RenderSource {
public:
    explicit EngineSource(std::unique_ptr<engine::audio::Renderer> renderer) : renderer_(std::move(renderer)) {}
    void on_change_sample_rate(std::uint32_t rate) override { renderer_->on_change_sample_rate(rate); }
    void on_start_processing() override { renderer_->on_start_processing(); }
    void process(std::span<float> buffer, std::uint16_t channels) override { renderer_->process(buffer, channels); }

private:
    // Owned by the source, so when render_loop resets the source, the engine's renderer is
    // destroyed on the render thread.
    std::unique_ptr<engine::audio::Renderer> renderer_;
};

engine::Result<void> OutputBackend::start(std::unique_ptr<engine::audio::Renderer> renderer) {
    return start_source(std::make_unique<EngineSource>(std::move(renderer)));
}

engine::Result<void> OutputBackend::start_source(std::unique_ptr<RenderSource> renderer) {
    auto* configured = std::get_if<Configured>(&stage_);
    if (!configured) return engine::fail("output backend started twice");
    device::Device device = std::move(configured->device);

    // The ring is sized once, for the first device. Later reopens keep it, so 10624 samples last
    // about 111 ms at 48000 Hz but 120 ms at 44100 Hz.
    ring_capacity_ = ring_samples(mix_ahead_ms_, sample_rate_, device.clamp_buffer(io_buffer_frames_));
    auto [producer, consumer] = engine::spsc_ring<float>(ring_capacity_);
    // The duration of 256 frames in nanoseconds, 5,333,333 at 48000 Hz; a rate of 0 is replaced by
    // 1 to avoid dividing by zero.
    period_ns_ = 256'000'000'000ull / (sample_rate_ == 0 ? 1 : sample_rate_);
    try {
        render_join_ = std::thread([renderer = std::move(renderer), producer = std::move(producer), shared = shared_,
                                    period = period_ns_]() mutable {
            try {
                render_loop(std::move(renderer), std::move(producer), std::move(shared), period);
            } catch (...) {
                // A renderer that throws ends the mix; the device plays silence until the backend goes.
            }
        });
    } catch (const std::system_error& e) {
        // Puts the device back so that start can be called again. The renderer went into the
        // failed thread's closure and is gone, so a retry needs a new one.
        stage_ = Configured{std::move(device)};
        return std::unexpected(engine::Error(e.what()).with_context("spawning the render thread"));
    }
    shared_->control.render_thread.store(true, std::memory_order_release);
    // The device's first read must find the mix there: give the new thread (which asks for its
    // priority first) a moment to fill the ring before the stream plays.
    const std::uint64_t blocks = ring_capacity_ / BLOCK_SAMPLES;
    // Waits for the whole blocks that fit, 20 for 10624 samples, but no longer than 100 ms, so a
    // slow or failed renderer cannot hold up the start.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (shared_->render_blocks.load(std::memory_order_relaxed) < blocks && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    // open takes the read end out of the Idle stage, so that stage must be set first.
    stage_ = Idle{std::move(consumer), std::chrono::steady_clock::now() - std::chrono::seconds(1)};
    // A refused device becomes an event and start still succeeds; service then retries.
    events_.push_back(open(std::move(device)));
    return {};
}

// Needs the Idle stage and leaves it Running on success, Idle when refused with the read end
// recovered, or Dead when the read end is lost.
Event OutputBackend::open(device::Device device) {
    auto& idle = std::get<Idle>(stage_);
    if (device.sample_rate != sample_rate_) {
        sample_rate_ = device.sample_rate;
        // The rate is stored before the wake, so the woken thread finds it. Blocks already in the
        // ring keep the old rate.
        shared_->control.pending_rate.store(device.sample_rate, std::memory_order_release);
        shared_->wake_render_thread();
    }
    // Each stream gets its own return channel; one slot is enough for the single read end.
    auto [back_producer, back_consumer] = engine::spsc_ring<SampleConsumer>(1);
    IoOperation io{Returning(std::move(idle.consumer), std::move(back_producer)), shared_, 0};
    auto stream = device::Stream::open(device, io_buffer_frames_, shared_->notices, std::move(io));
    if (!stream) {
        ++reopens_;
        auto consumer = take_back(std::move(back_consumer));
        if (consumer) {
            // Counting from now makes service wait a full second before the next attempt.
            stage_ = Idle{std::move(*consumer), std::chrono::steady_clock::now()};
            return Event{Event::Kind::Refused, fmt::format("{} — {}", device.name, stream.error())};
        }
        stage_ = Dead{};
        return Event{Event::Kind::Gone, fmt::format("ring consumer lost while opening {} — {}", device.name, stream.error())};
    }
    // The stream may run with another buffer size than the one asked for, so its own figure is
    // kept.
    buffer_frames_ = stream->buffer_frames();
    auto listeners = device::Listeners::arm(host_, device, shared_->notices, stream->platform());
    // The minima start afresh, so a low left by an earlier stream is not reported for this one.
    shared_->min_lead_ns.store(std::numeric_limits<std::int64_t>::max());
    shared_->min_fill_frames.store(std::numeric_limits<std::uint64_t>::max());
    Event opened{Event::Kind::Opened, device.name, device.sample_rate, buffer_frames_, mix_ahead_ms_, device.device_latency_frames()};
    stage_ = Running{std::move(back_consumer), std::move(*stream), std::move(listeners)};
    return opened;
}

// Called between frames. It handles notices first, then reopens if due, and takes the figures
// last, so one call can both drop a stream and open its successor. It can block while waiting for
// the read end.
OutputReport OutputBackend::service() {
    OutputReport report;
    report.events = std::exchange(events_, {});

    device::Notices& notices = *shared_->notices;
    const char* reason = nullptr;
    // Only the first raised flag is taken, with a lost device ahead of the others; this chain
    // leaves the flags after it untouched.
    if (notices.lost.exchange(false))
        reason = "the output device went away";
    else if (notices.default_changed.exchange(false))
        reason = "the system default output changed";
    else if (notices.rate_changed.exchange(false))
        reason = "the device's sample rate changed";

    if (reason) {
        // In the other stages there is no stream to drop, and the notice is used up without
        // effect.
        if (auto* running = std::get_if<Running>(&stage_)) {
            ++reopens_;
            report.events.push_back(Event{Event::Kind::Dropped, reason});
            // The return channel is moved out before the stage is replaced, because the read end
            // arrives through it once the stream has gone.
            auto back = std::move(running->back);
            stop_running(*running);
            stage_ = Dead{};
            if (auto consumer = take_back(std::move(back))) {
                // Backdated by a second so that the check below opens the new device in this same
                // call.
                stage_ = Idle{std::move(*consumer), std::chrono::steady_clock::now() - std::chrono::seconds(1)};
            } else {
                report.events.push_back(Event{Event::Kind::Gone, "the IO closure never returned the ring"});
            }
        }
    }

    if (auto* idle = std::get_if<Idle>(&stage_); idle && std::chrono::steady_clock::now() - idle->since >= std::chrono::seconds(1)) {
        auto device = device::default_output(*host_);
        if (!device) {
            // Restarts the one-second wait, so a missing device is tried about once a second and
            // not on every frame.
            idle->since = std::chrono::steady_clock::now();
            ++reopens_;
            report.events.push_back(Event{Event::Kind::Refused, device.error().to_string()});
        } else {
            report.events.push_back(open(std::move(*device)));
        }
    }

    if (auto* running = std::get_if<Running>(&stage_)) buffer_frames_ = running->stream.buffer_frames();

    Shared& s = *shared_;
    const double rate = sample_rate_ == 0 ? 1.0 : static_cast<double>(sample_rate_);
    // The largest value marks that no cycle was measured, and the report field is then left alone.
    // Reading and resetting in one exchange keeps a cycle that ends meanwhile from being lost or
    // counted twice.
    const std::int64_t min_lead = s.min_lead_ns.exchange(std::numeric_limits<std::int64_t>::max());
    if (min_lead != std::numeric_limits<std::int64_t>::max()) report.min_lead_ms = static_cast<double>(min_lead) / 1e6;
    const std::uint64_t min_fill = s.min_fill_frames.exchange(std::numeric_limits<std::uint64_t>::max());
    // Frames become milliseconds through the current rate: 480 at 48000 Hz are 10 ms.
    if (min_fill != std::numeric_limits<std::uint64_t>::max()) report.min_fill_ms = static_cast<double>(min_fill) / rate * 1000.0;
    report.io_cycles = s.io_cycles.exchange(0);
    report.max_io_ms = static_cast<double>(s.max_io_ns.exchange(0)) / 1e6;
    report.max_gap_ms = static_cast<double>(s.max_gap_ns.exchange(0)) / 1e6;
    report.underruns = s.underruns.exchange(0);
    report.underrun_ms = static_cast<double>(s.underrun_frames.exchange(0)) / rate * 1000.0;
    report.max_render_ms = static_cast<double>(s.max_render_ns.exchange(0)) / 1e6;
    report.render_blocks = s.render_blocks.exchange(0);
    report.buffer_ms = static_cast<double>(buffer_frames_) / rate * 1000.0;
    report.block_ms = 256.0 / rate * 1000.0;
    return report;
}

std::optional<std::uint32_t> OutputBackend::probe_sample_rate() {
    auto device = device::default_output(*host_);
    if (!device) return std::nullopt;
    return device->sample_rate;
}

OutputBackend::StageKind OutputBackend::stage() const noexcept {
    // The numbers follow the order of the variant's alternatives and must change with it.
    switch (stage_.index()) {
        case 0: return StageKind::Configured;
        case 1: return StageKind::Running;
        case 2: return StageKind::Idle;
        default: return StageKind::Dead;
    }
}

// Stops the watcher, then the stream (which drops the IO operation and so hands the read end back).
void OutputBackend::stop_running(Running& running) {
    { auto listeners = std::move(running.listeners); }
    { auto stream = std::move(running.stream); }
}

OutputBackend::~OutputBackend() {
    // The stream is stopped before the render thread, so no IO cycle is left running when the mix
    // ends.
    if (auto* running = std::get_if<Running>(&stage_)) stop_running(*running);
    stage_ = Dead{};
    // The flag is set before the unpark, so the woken thread sees it and leaves its loop without
    // sleeping out the period.
    shared_->control.stop.store(true, std::memory_order_release);
    shared_->control.render_wake.unpark();
    // Not joinable when the thread was never started.
    if (render_join_.joinable()) render_join_.join();
}

}  // namespace quarnel_app::sound::output
