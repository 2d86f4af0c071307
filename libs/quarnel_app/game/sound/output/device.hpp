// The thin layer between the output backend and the platform's audio output: it describes the
// default output device (`default_output`), opens a stream whose data callback pulls stereo floats
// from the backend's IO operation and converts them to the device's channels and sample format,
// turns stream errors into device notices, watches the default device on "audio-devwatch", asks
// for realtime treatment of the render thread and keeps the audio path's monotonic clock.
//
// The platform layer itself sits behind `Host`: SDL2 audio in the program (`sdl_host`), a fake in
// the tests. SDL describes the default device with SDL_GetDefaultAudioInfo, or, where the driver
// cannot, by opening the default device with any change allowed and reading the obtained format.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"

namespace quarnel_app::sound::output::device {

// ---- sample formats -------------------------------------------------------------------------

enum class SampleFormat : std::uint8_t { I8, I16, I24, I32, I64, U8, U16, U24, U32, U64, F32, F64 };

// "i8", "i16", … "f64".
[[nodiscard]] std::string_view format_name(SampleFormat format) noexcept;

// The conversion of one float sample into each device sample type. Integer targets saturate and
// take NaN as 0; i24 lives in a 32-bit container and clamps to its own 24-bit range (+1.0 gives
// 8,388,607 rather than a value the container would carry but the device would wrap). The unsigned
// formats are their signed values with the top bit flipped.
template <class Int>
[[nodiscard]] Int saturate_scaled(float x, double scale, double lo, double hi) noexcept {
    const double v = static_cast<double>(x) * scale;
    if (std::isnan(v)) return 0;
    if (v <= lo) return static_cast<Int>(lo);
    if (v >= hi) return static_cast<Int>(hi);
    return static_cast<Int>(v);  // truncates toward zero
}

[[nodiscard]] inline std::int8_t to_i8(float x) noexcept { return saturate_scaled<std::int8_t>(x, 128.0, -128.0, 127.0); }
[[nodiscard]] inline std::int16_t to_i16(float x) noexcept {
    return saturate_scaled<std::int16_t>(x, 32768.0, -32768.0, 32767.0);
}
[[nodiscard]] inline std::int32_t to_i24(float x) noexcept {
    return saturate_scaled<std::int32_t>(x, 8388608.0, -8388608.0, 8388607.0);
}
[[nodiscard]] inline std::int32_t to_i32(float x) noexcept {
    return saturate_scaled<std::int32_t>(x, 2147483648.0, -2147483648.0, 2147483647.0);
}
[[nodiscard]] inline std::int64_t to_i64(float x) noexcept {
    // 2^63 - 1 has no double; anything at or above 2^63 saturates to the largest value.
    const double v = static_cast<double>(x) * 9223372036854775808.0;
    if (std::isnan(v)) return 0;
    if (v >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}
[[nodiscard]] inline std::uint8_t to_u8(float x) noexcept { return static_cast<std::uint8_t>(to_i8(x) + 128); }
[[nodiscard]] inline std::uint16_t to_u16(float x) noexcept { return static_cast<std::uint16_t>(to_i16(x) + 32768); }
[[nodiscard]] inline std::uint32_t to_u32(float x) noexcept {
    return static_cast<std::uint32_t>(to_i32(x)) ^ 0x8000'0000u;
}
[[nodiscard]] inline std::uint64_t to_u64(float x) noexcept {
    return static_cast<std::uint64_t>(to_i64(x)) ^ 0x8000'0000'0000'0000ull;
}

// One member of the family: the device sample type, its conversion and its silence value.
template <SampleFormat F>
struct Sample;
#define QUARNEL_SAMPLE(F, T, CONVERT, SILENCE)                           \
    template <>                                                        \
    struct Sample<SampleFormat::F> {                                   \
        using type = T;                                                \
        static constexpr T silence = SILENCE;                          \
        static T from(float x) noexcept { return CONVERT; }            \
    };
QUARNEL_SAMPLE(I8, std::int8_t, to_i8(x), 0)
QUARNEL_SAMPLE(I16, std::int16_t, to_i16(x), 0)
QUARNEL_SAMPLE(I24, std::int32_t, to_i24(x), 0)
QUARNEL_SAMPLE(I32, std::int32_t, to_i32(x), 0)
QUARNEL_SAMPLE(I64, std::int64_t, to_i64(x), 0)
QUARNEL_SAMPLE(U8, std::uint8_t, to_u8(x), 128)
QUARNEL_SAMPLE(U16, std::uint16_t, to_u16(x), 32768)
QUARNEL_SAMPLE(U32, std::uint32_t, to_u32(x), 0x8000'0000u)
QUARNEL_SAMPLE(U64, std::uint64_t, to_u64(x), 0x8000'0000'0000'0000ull)
QUARNEL_SAMPLE(F32, float, x, 0.0f)
QUARNEL_SAMPLE(F64, double, static_cast<double>(x), 0.0)
#undef QUARNEL_SAMPLE

// Writes `frames` stereo frames of `stereo` into `out` (frames × channels samples): one channel gets
// (left + right) × 0.5, two get left and right, more get left, right and silence in the rest.
template <SampleFormat F>
void write_frames(std::span<const float> stereo, std::size_t frames, std::uint16_t channels,
                  typename Sample<F>::type* out) noexcept {
    using S = Sample<F>;
    for (std::size_t f = 0; f < frames; ++f) {
        const float left = stereo[2 * f], right = stereo[2 * f + 1];
        auto* frame = out + f * channels;
        if (channels == 1) {
            frame[0] = S::from((left + right) * 0.5f);
            continue;
        }
        frame[0] = S::from(left);
        frame[1] = S::from(right);
        for (std::uint16_t c = 2; c < channels; ++c) frame[c] = S::silence;
    }
}

// ---- clock --------------------------------------------------------------------------------------

// Nanoseconds on the monotonic clock since the audio path's epoch (set on first use).
[[nodiscard]] std::uint64_t now_ns() noexcept;

// ---- the platform layer -------------------------------------------------------------------------

// The default output configuration as the platform reports it.
struct OutputConfig {
    std::uint16_t channels = 2;
    std::uint32_t sample_rate = 48000;
    // Minimum and maximum device buffer in frames, when the platform gives a range.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> buffer_range;
    SampleFormat sample_format = SampleFormat::F32;
};

// What a stream is built with: a fixed buffer when the device gave a range, else its own default.
struct StreamConfig {
    std::uint16_t channels = 2;
    std::uint32_t sample_rate = 48000;
    std::optional<std::uint32_t> fixed_buffer_frames;
};

// The instants of one data callback, in nanoseconds on one clock; absent when the layer gives none.
struct CallbackTiming {
    std::uint64_t callback_ns = 0;
    std::uint64_t playback_ns = 0;
};

struct StreamError {
    enum class Kind : std::uint8_t { DeviceNotAvailable, StreamInvalidated, Other };
    Kind kind = Kind::Other;
    std::string text;
};

// Called on the layer's stream thread with the device buffer (interleaved, in the stream's format).
using DataCallback = std::move_only_function<void(std::span<std::byte>, std::optional<CallbackTiming>)>;
using ErrorCallback = std::move_only_function<void(const StreamError&)>;

// A built output stream; destroying it stops the callbacks and destroys them.
class PlatformStream {
public:
    virtual ~PlatformStream() = default;
    [[nodiscard]] virtual engine::Result<void> play() = 0;
    // Polled by the watcher: a layer without an error callback of its own (SDL) reports a stream
    // that stopped on its own through the error callback from here.
    virtual void check_status() {}
};

class PlatformDevice {
public:
    virtual ~PlatformDevice() = default;
    [[nodiscard]] virtual engine::Result<std::string> name() const = 0;
    [[nodiscard]] virtual engine::Result<std::string> id() const = 0;
    [[nodiscard]] virtual engine::Result<OutputConfig> default_output_config() const = 0;
    [[nodiscard]] virtual engine::Result<std::shared_ptr<PlatformStream>> build_output_stream(
        const StreamConfig& config, SampleFormat format, DataCallback data, ErrorCallback error) = 0;
};

class Host {
public:
    virtual ~Host() = default;
    // The default output device, or null when there is none.
    [[nodiscard]] virtual std::shared_ptr<PlatformDevice> default_output_device() = 0;
};

// SDL2 audio (initialised on first use, for the rest of the process).
[[nodiscard]] std::shared_ptr<Host> sdl_host();
// The family member that serves an SDL sample format (SDL_AudioFormat), if any; and the
// native-endian SDL format a stream of a family member is opened with (SDL converts from it to
// whatever the device takes), if SDL plays it.
[[nodiscard]] std::optional<SampleFormat> from_sdl_format(std::uint16_t sdl_format) noexcept;
[[nodiscard]] std::optional<std::uint16_t> to_sdl_format(SampleFormat format) noexcept;

// ---- devices, streams and notices ---------------------------------------------------------------

struct Device {
    std::string name;
    std::optional<std::string> id;
    std::shared_ptr<PlatformDevice> platform;
    struct BufferRange {
        std::uint32_t min = 1;
        std::uint32_t max = std::numeric_limits<std::uint32_t>::max();
        bool operator==(const BufferRange&) const = default;
    } buffer_range;
    bool has_buffer_range = false;
    std::uint16_t channels = 2;
    SampleFormat sample_format = SampleFormat::F32;
    std::uint32_t sample_rate = 48000;
    std::uint32_t latency_platform_frames = 0;
    std::uint32_t latency_extra_frames = 0;

    [[nodiscard]] std::uint32_t device_latency_frames() const noexcept {
        return latency_platform_frames + latency_extra_frames;
    }
    [[nodiscard]] std::uint32_t clamp_buffer(std::uint32_t frames) const noexcept {
        return std::clamp(frames, buffer_range.min, buffer_range.max);
    }
};

// Raised by the watcher and the stream's error callback, consumed by the backend.
struct Notices {
    std::atomic<bool> default_changed{false};
    std::atomic<bool> lost{false};
    std::atomic<bool> rate_changed{false};
};

// Describes the host's default output device.
[[nodiscard]] engine::Result<Device> default_output(Host& host);
// Turns a platform device into a `Device`, refusing what cannot be used.
[[nodiscard]] engine::Result<Device> describe(std::shared_ptr<PlatformDevice> platform);

// The backend's IO operation: fills a slice of 2 × frames samples; must not block.
using IoFn = std::move_only_function<void(std::span<float> out, std::uint32_t frames, std::uint64_t deadline_ns)>;

// The data callback's state: frames of at most 8,192 go through the scratch to the IO operation.
struct Callback {
    static constexpr std::size_t SCRATCH_FRAMES = 8192;
    std::vector<float> scratch = std::vector<float>(2 * SCRATCH_FRAMES, 0.0f);
    IoFn io;
    std::shared_ptr<std::atomic<std::uint32_t>> frames;
    std::uint16_t channels = 2;
    std::uint32_t sample_rate = 48000;
};

// The deadline of a callback: now + (playback − callback), 0 without timing, with playback
// earlier than the callback, or on overflow.
[[nodiscard]] std::uint64_t callback_deadline(std::optional<CallbackTiming> timing, std::uint64_t now) noexcept;

// One member of the data-callback family: serves a device buffer of format F in chunks of at most
// 8,192 frames through the IO operation.
template <SampleFormat F>
void serve(Callback& cb, std::span<typename Sample<F>::type> buffer, std::uint64_t deadline) noexcept {
    if (cb.channels == 0) return;
    const std::size_t n = buffer.size() / cb.channels;
    if (n == 0) return;
    cb.frames->store(static_cast<std::uint32_t>(std::min<std::size_t>(n, UINT32_MAX)), std::memory_order_relaxed);
    const std::uint64_t rate = cb.sample_rate == 0 ? 1 : cb.sample_rate;
    for (std::size_t o = 0; o < n; o += Callback::SCRATCH_FRAMES) {
        const std::size_t chunk = std::min(Callback::SCRATCH_FRAMES, n - o);
        const std::uint64_t chunk_deadline = deadline == 0 ? 0 : deadline + o * 1'000'000'000ull / rate;
        std::span<float> slice(cb.scratch.data(), 2 * chunk);
        cb.io(slice, static_cast<std::uint32_t>(chunk), chunk_deadline);
        write_frames<F>(slice, chunk, cb.channels, buffer.data() + o * cb.channels);
    }
}

// The error callback's state.
struct ErrorState {
    std::shared_ptr<Notices> notices;
    std::atomic<bool> reported{false};
    void on_error(const StreamError& error);
};

class Stream {
public:
    // Opens and starts a stream on `device` with the request clamped into its buffer range.
    [[nodiscard]] static engine::Result<Stream> open(const Device& device, std::uint32_t requested_frames,
                                                     std::shared_ptr<Notices> notices, IoFn io);
    [[nodiscard]] std::uint32_t buffer_frames() const noexcept { return frames_->load(std::memory_order_relaxed); }
    [[nodiscard]] const std::shared_ptr<PlatformStream>& platform() const noexcept { return platform_; }

private:
    Stream(std::shared_ptr<PlatformStream> platform, std::shared_ptr<std::atomic<std::uint32_t>> frames)
        : platform_(std::move(platform)), frames_(std::move(frames)) {}
    std::shared_ptr<PlatformStream> platform_;
    std::shared_ptr<std::atomic<std::uint32_t>> frames_;
};

// The default-device watcher ("audio-devwatch"): raises at most one notice, then ends.
class Listeners {
public:
    // `stream` (optional) is polled for a stop of its own on every look.
    [[nodiscard]] static Listeners arm(std::shared_ptr<Host> host, const Device& device, std::shared_ptr<Notices> notices,
                                       std::shared_ptr<PlatformStream> stream = nullptr);
    Listeners(Listeners&&) noexcept = default;
    Listeners& operator=(Listeners&&) noexcept;
    ~Listeners();
    [[nodiscard]] bool watching() const noexcept { return static_cast<bool>(thread_); }

    static constexpr std::chrono::milliseconds LOOK_EVERY{500};
    struct State;

private:
    Listeners() = default;
    void stop();
    std::shared_ptr<State> state_;
    std::unique_ptr<std::thread> thread_;
};

// ---- realtime -----------------------------------------------------------------------------------

namespace mmcss {
// The calling thread's realtime class; dropping it returns the thread to normal priority.
class Task {
public:
    Task() = default;
    Task(Task&& o) noexcept : joined_(std::exchange(o.joined_, false)) {}
    Task& operator=(Task&& o) noexcept;
    ~Task();
    [[nodiscard]] bool joined() const noexcept { return joined_; }

private:
    friend engine::Result<Task> join_pro_audio();
    bool joined_ = false;
};
// Our layer over SDL's thread priorities: "Pro Audio" is high priority, its critical level
// SDL's time-critical priority.
[[nodiscard]] engine::Result<Task> join_pro_audio();
}  // namespace mmcss

// Asks for realtime treatment of the calling thread.
[[nodiscard]] engine::Result<mmcss::Task> set_realtime();

// Names the calling thread (for debuggers and crash reports).
void name_thread(const char* name) noexcept;

}  // namespace quarnel_app::sound::output::device
