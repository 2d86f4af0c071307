// The output device layer: device descriptions, streams with their per-format data callbacks, the
// default-device watcher, the realtime request and the audio clock; and SDL2 audio as the host.
#include "quarnel_app/game/sound/output/device.hpp"

#include <pthread.h>

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "engine/core/log.hpp"

namespace quarnel_app::sound::output::device {

// Turns the host's default output into a checked `Device`, opens a playing `Stream` on it and
// watches for the moment it stops being the right one. Audio flows from SDL through
// `SdlStream::on_audio` into a callback typed for the device's sample format, which hands the
// buffer and a deadline to the caller's IO function. Trouble flows the other way: stream errors
// and the watcher thread set flags in a shared `Notices`, and nothing here reopens a stream. The
// watcher shares ownership of the platform stream, so `Listeners` has to be stopped before
// dropping the `Stream` can close the device. SDL sits behind the `Host`, `PlatformDevice` and
// `PlatformStream` interfaces, and the code above the `sdl` namespace reaches its audio devices
// only through them.
std::string_view format_name(SampleFormat format) noexcept {
    switch (format) {
        case SampleFormat::I8: return "i8";
        case SampleFormat::I16: return "i16";
        case SampleFormat::I24: return "i24";
        case SampleFormat::I32: return "i32";
        case SampleFormat::I64: return "i64";
        case SampleFormat::U8: return "u8";
        case SampleFormat::U16: return "u16";
        case SampleFormat::U24: return "u24";
        case SampleFormat::U32: return "u32";
        case SampleFormat::U64: return "u64";
        case SampleFormat::F32: return "f32";
        case SampleFormat::F64: return "f64";
    }
    // Reached only by a value outside the enumeration, such as a bad cast; the switch has no
    // default, so compilers can warn when a new format is left out.
    return "?";
}

// Nanoseconds since the first call in the process, on a clock that does not go backwards. The
// epoch is initialised before the second reading is taken, so the difference cannot be negative
// and the cast to unsigned keeps its value.
std::uint64_t now_ns() noexcept {
    static const auto epoch = std::chrono::steady_clock::now();
    const auto since = std::chrono::steady_clock::now() - epoch;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

// Names the calling thread, so it has to run on the thread itself. Linux takes at most 15
// characters and refuses a longer name, leaving the old one; "audio-devwatch" has 14.
void name_thread(const char* name) noexcept { pthread_setname_np(pthread_self(), name); }

// ---- describing the default device --------------------------------------------------------------

engine::Result<Device> default_output(Host& host) {
    (void)now_ns();  // the epoch starts no later than the first description
    // Null covers both no device and an audio subsystem that failed to start; the caller gets the
    // same error for either.
    auto platform = host.default_output_device();
    if (!platform) return engine::fail("no default output device");
    return describe(std::move(platform));
}

// Builds a `Device` from what the platform reports and refuses figures the rest of the layer could
// not work with. A missing name or id is tolerated, a missing config is not.
engine::Result<Device> describe(std::shared_ptr<PlatformDevice> platform) {
    Device device;
    auto name = platform->name();
    // The placeholder also becomes the name the watcher compares with, so a device that gains a
    // real name later counts as a changed default.
    device.name = name ? std::move(*name) : std::string("unnamed output device");
    auto config = platform->default_output_config();
    if (!config) return std::unexpected(std::move(config.error()).with_context(fmt::format("default output config for {}", device.name)));
    // Both ends are accepted: 8000 and 384000 pass, 7999 fails. A rate of 0, which `config_of`
    // gives for a frequency SDL did not fill in, is turned away here too.
    if (config->sample_rate < 8000 || config->sample_rate > 384000)
        return engine::failf("device {} reports an absurd sample rate {}", device.name, config->sample_rate);
    if (config->channels == 0) return engine::failf("device {} reports zero output channels", device.name);
    // A range whose minimum lies above its maximum cannot be clamped into: such a device chooses
    // its own buffer, as one that gives no range.
    if (config->buffer_range && std::max(config->buffer_range->first, 1u) <= std::max(config->buffer_range->second, 1u)) {
        // A zero bound is raised to one frame: {0, 512} becomes 1 to 512 and {0, 0} becomes 1 to
        // 1, while {1024, 256} never gets here and leaves `has_buffer_range` as it was.
        device.buffer_range = {std::max(config->buffer_range->first, 1u), std::max(config->buffer_range->second, 1u)};
        device.has_buffer_range = true;
    }
    // Without an id the watcher falls back to comparing names.
    if (auto id = platform->id()) device.id = std::move(*id);
    device.channels = config->channels;
    device.sample_format = config->sample_format;
    device.sample_rate = config->sample_rate;
    // Moved last, because the calls above still go through `platform`.
    device.platform = std::move(platform);
    return device;
}

// ---- streams -------------------------------------------------------------------------------------

std::uint64_t callback_deadline(std::optional<CallbackTiming> timing, std::uint64_t now) noexcept {
    // Zero means no deadline. Playback earlier than the callback is treated as no timing, since
    // the unsigned subtraction below would wrap to a huge lead.
    if (!timing || timing->playback_ns < timing->callback_ns) return 0;
    const std::uint64_t ahead = timing->playback_ns - timing->callback_ns;
    if (ahead > std::numeric_limits<std::uint64_t>::max() - now) return 0;
    // Only the distance between the two device times is used, so their clock need not share an
    // epoch with `now`. With callback 2,000,000, playback 5,000,000 and now 10,000,000 the lead is
    // 3,000,000 and the deadline 13,000,000.
    return now + ahead;
}

// Sorts errors into those that end the stream and those it survives. Any kind but `Other` raises
// `lost`; `Other` leaves the notices alone.
void ErrorState::on_error(const StreamError& error) {
    if (error.kind != StreamError::Kind::Other) {
        notices->lost.store(true);
        engine::log::warn("audio: output stream lost ({})", error.text);
        return;
    }
    // The exchange lets only the first such error through to the log, so one that repeats with
    // each buffer cannot flood it.
    if (!reported.exchange(true)) engine::log::warn("audio: output stream reported {} (stream kept)", error.text);
}

// The data callback of format F over the layer's raw bytes.
template <SampleFormat F>
DataCallback data_callback_for(Callback callback) {
    // The lambda is mutable because it owns the `Callback` and passes it on to `serve` as a
    // non-const object, so state kept there lasts from one buffer to the next.
    return [cb = std::move(callback)](std::span<std::byte> bytes, std::optional<CallbackTiming> timing) mutable {
        using T = typename Sample<F>::type;
        // Integer division drops a trailing partial sample. For a 4-byte sample type, 4096 bytes
        // give 1024 samples, or 512 stereo frames.
        std::span<T> buffer(reinterpret_cast<T*>(bytes.data()), bytes.size() / sizeof(T));
        // `serve` is entered only with a nonzero channel count and at least one whole frame;
        // otherwise the buffer is left untouched.
        if (cb.channels == 0 || buffer.size() < cb.channels) return;
        serve<F>(cb, buffer, callback_deadline(timing, now_ns()));
    };
}

// Turns the format known at run time into a template argument, so the choice is made once per
// stream and not once per buffer. `callback` is moved in the one case that runs.
engine::Result<DataCallback> data_callback(SampleFormat format, Callback callback, const std::string& name) {
    switch (format) {
        case SampleFormat::I8: return data_callback_for<SampleFormat::I8>(std::move(callback));
        case SampleFormat::I16: return data_callback_for<SampleFormat::I16>(std::move(callback));
        case SampleFormat::I24: return data_callback_for<SampleFormat::I24>(std::move(callback));
        case SampleFormat::I32: return data_callback_for<SampleFormat::I32>(std::move(callback));
        case SampleFormat::I64: return data_callback_for<SampleFormat::I64>(std::move(callback));
        case SampleFormat::U8: return data_callback_for<SampleFormat::U8>(std::move(callback));
        case SampleFormat::U16: return data_callback_for<SampleFormat::U16>(std::move(callback));
        case SampleFormat::U32: return data_callback_for<SampleFormat::U32>(std::move(callback));
        case SampleFormat::U64: return data_callback_for<SampleFormat::U64>(std::move(callback));
        case SampleFormat::F32: return data_callback_for<SampleFormat::F32>(std::move(callback));
        case SampleFormat::F64: return data_callback_for<SampleFormat::F64>(std::move(callback));
        // The one format without a callback; it falls out of the switch to the error below, which
        // names it.
        case SampleFormat::U24: break;
    }
    return engine::failf("device {} wants sample format {}", name, format_name(format));
}

// Builds the callback, opens the platform stream and starts it, in that order. On failure at any
// step the locals release what was made, so a platform stream that opened but would not play is
// not kept.
engine::Result<Stream> Stream::open(const Device& device, std::uint32_t requested_frames, std::shared_ptr<Notices> notices,
                                    IoFn io) {
    // The clamped size is asked for only when the device gave a range; otherwise the config
    // carries no size and the device chooses.
    const std::uint32_t clamped = device.clamp_buffer(requested_frames);
    StreamConfig config{device.channels, device.sample_rate,
                        device.has_buffer_range ? std::optional<std::uint32_t>(clamped) : std::nullopt};
    // Shared by the callback and the returned `Stream`, which makes it atomic; it starts at the
    // size asked for, before any buffer has arrived.
    auto frames = std::make_shared<std::atomic<std::uint32_t>>(clamped);
    Callback callback;
    callback.io = std::move(io);
    callback.frames = frames;
    callback.channels = device.channels;
    callback.sample_rate = device.sample_rate;
    auto data = data_callback(device.sample_format, std::move(callback), device.name);
    if (!data) return std::unexpected(std::move(data.error()));
    // Held by the error callback, so it lives as long as the platform stream can report through
    // it.
    auto errors = std::make_shared<ErrorState>();
    errors->notices = std::move(notices);
    auto built = device.platform->build_output_stream(config, device.sample_format, std::move(*data),
                                                      [errors](const StreamError& e) { errors->on_error(e); });
    if (!built) return std::unexpected(std::move(built.error()).with_context(fmt::format("opening an output stream on {}", device.name)));
    if (auto played = (*built)->play(); !played)
        return std::unexpected(std::move(played.error()).with_context("starting the output stream"));
    return Stream(std::move(*built), std::move(frames));
}

// ---- the watcher ---------------------------------------------------------------------------------

struct Listeners::State {
    // Guards `stop`; the watcher does not hold it while it looks at devices.
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
};

// The body of "audio-devwatch": one look every half second until a notice is raised.
void watch_default_device(std::shared_ptr<Listeners::State> state, std::shared_ptr<Host> host,
                          std::shared_ptr<PlatformStream> stream, std::string name, std::optional<std::string> id,
                          std::uint32_t sample_rate, std::shared_ptr<Notices> notices) {
    name_thread("audio-devwatch");
    for (;;) {
        {
            std::unique_lock lock(state->mutex);
            if (state->stop) return;
            // The wait comes before the look, so the first check happens one interval after
            // arming. The predicate absorbs spurious wake-ups, and a stop request ends the wait at
            // once.
            state->wake.wait_for(lock, Listeners::LOOK_EVERY, [&] { return state->stop; });
            if (state->stop) return;
        }
        // Polls the stream for a device that stopped; a loss found here reaches `lost` through the
        // stream's error callback.
        if (stream) stream->check_status();
        auto current = host->default_output_device();
        if (!current) {
            notices->lost.store(true);
            return;
        }
        // Assumed the same until a comparison says otherwise: if neither id nor name can be read,
        // the watch goes on rather than reporting a change.
        bool same = true;
        // The id is queried only when one was recorded at description time. If either side lacks
        // it the names decide, which is the path SDL devices take, as their `id` always fails.
        auto current_id = id ? current->id() : engine::Result<std::string>(std::unexpected(engine::Error()));
        if (id && current_id) {
            same = *current_id == *id;
        } else if (auto current_name = current->name()) {
            same = *current_name == name;
        }
        if (!same) {
            notices->default_changed.store(true);
            return;
        }
        // Reached only while the default is still the same device. An unreadable config is passed
        // over and looked at again next time.
        if (auto config = current->default_output_config(); config && config->sample_rate != sample_rate) {
            notices->rate_changed.store(true);
            return;
        }
    }
}

// Starts the watcher on its own copies of what it needs from `device`, so the caller's `Device`
// may go away. If no thread can be made, the result is still usable and simply watches nothing.
Listeners Listeners::arm(std::shared_ptr<Host> host, const Device& device, std::shared_ptr<Notices> notices,
                         std::shared_ptr<PlatformStream> stream) {
    Listeners listeners;
    listeners.state_ = std::make_shared<State>();
    try {
        listeners.thread_ = std::make_unique<std::thread>(
            [state = listeners.state_, host = std::move(host), stream = std::move(stream), name = device.name,
             id = device.id, rate = device.sample_rate, notices = std::move(notices)]() mutable {
                try {
                    // Moving the arguments in makes them parameters of the call, so the watcher's
                    // hold on the stream ends when it returns, before the SDL cleanup below.
                    watch_default_device(std::move(state), std::move(host), std::move(stream), std::move(name),
                                         std::move(id), rate, std::move(notices));
                } catch (...) {
                    // A failing look ends the watch; the stream's own errors still raise `lost`.
                }
                // SDL keeps per-thread state (its error text) for every thread that calls it and frees
                // it by itself only for threads it made.
                SDL_TLSCleanup();
            });
    } catch (const std::system_error&) {
        engine::log::warn("audio: no device watch — device changes will not be followed");
    }
    return listeners;
}

// Blocks until the watcher has left, including any look in progress. It can be called again, or on
// an empty or moved-from object, because `state_` is null by then.
void Listeners::stop() {
    if (!state_) return;
    {
        std::lock_guard lock(state_->mutex);
        // Set under the mutex so it cannot fall between the watcher's check of the predicate and
        // its sleep, where the notify would be missed.
        state_->stop = true;
    }
    state_->wake.notify_all();
    if (thread_ && thread_->joinable()) thread_->join();
    thread_.reset();
    state_.reset();
}

Listeners& Listeners::operator=(Listeners&& o) noexcept {
    if (this != &o) {
        // The old watcher is joined before its thread is replaced; destroying a joinable
        // `std::thread` would terminate the program.
        stop();
        state_ = std::move(o.state_);
        thread_ = std::move(o.thread_);
    }
    return *this;
}

Listeners::~Listeners() { stop(); }

// ---- realtime ------------------------------------------------------------------------------------

namespace mmcss {

Task& Task::operator=(Task&& o) noexcept {
    if (this != &o) {
        // SDL changes the priority of the calling thread, so a `Task` must be assigned over and
        // destroyed on the thread that joined.
        if (joined_) SDL_SetThreadPriority(SDL_THREAD_PRIORITY_NORMAL);
        joined_ = std::exchange(o.joined_, false);
    }
    return *this;
}

Task::~Task() {
    if (joined_) SDL_SetThreadPriority(SDL_THREAD_PRIORITY_NORMAL);
}

// Raises the calling thread in two steps. The first must succeed; a refusal of the second is only
// logged and the thread keeps the high priority.
engine::Result<Task> join_pro_audio() {
    if (SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH) != 0)
        return std::unexpected(engine::Error(SDL_GetError()).with_context("SDL_SetThreadPriority(\"Pro Audio\") was refused"));
    Task task;
    // Set before the second request so that the task undoes the first step however that request
    // ends.
    task.joined_ = true;
    if (SDL_SetThreadPriority(SDL_THREAD_PRIORITY_TIME_CRITICAL) != 0)
        engine::log::warn("audio: MMCSS took the task but refused AVRT_PRIORITY_CRITICAL");
    return task;
}

}  // namespace mmcss

engine::Result<mmcss::Task> set_realtime() { return mmcss::join_pro_audio(); }

// ---- SDL2 audio ----------------------------------------------------------------------------------

namespace sdl {

// Drops the byte order, since SDL is later asked for native-endian samples whatever the device
// uses. An unlisted format gives nothing, and `config_of` then picks f32.
std::optional<SampleFormat> format_of(SDL_AudioFormat format) noexcept {
    switch (format) {
        case AUDIO_S8: return SampleFormat::I8;
        case AUDIO_U8: return SampleFormat::U8;
        case AUDIO_S16LSB: case AUDIO_S16MSB: return SampleFormat::I16;
        case AUDIO_U16LSB: case AUDIO_U16MSB: return SampleFormat::U16;
        case AUDIO_S32LSB: case AUDIO_S32MSB: return SampleFormat::I32;
        case AUDIO_F32LSB: case AUDIO_F32MSB: return SampleFormat::F32;
        default: return std::nullopt;
    }
}

// SDL converts from the native-endian format we ask for to whatever the device takes.
std::optional<SDL_AudioFormat> sdl_format(SampleFormat format) noexcept {
    switch (format) {
        case SampleFormat::I8: return AUDIO_S8;
        case SampleFormat::U8: return AUDIO_U8;
        case SampleFormat::I16: return AUDIO_S16SYS;
        case SampleFormat::U16: return AUDIO_U16SYS;
        case SampleFormat::I32: return AUDIO_S32SYS;
        case SampleFormat::F32: return AUDIO_F32SYS;
        // The 24-bit, 64-bit, u32 and f64 formats have no SDL2 counterpart; `build_output_stream`
        // turns this into an error.
        default: return std::nullopt;
    }
}

OutputConfig config_of(const SDL_AudioSpec& setup) {
    OutputConfig config;
    config.channels = setup.channels;
    config.sample_rate = setup.freq > 0 ? static_cast<std::uint32_t>(setup.freq) : 0;
    // SDL buffers what the device takes into whatever size we ask for, up to its 16-bit field.
    config.buffer_range = std::pair<std::uint32_t, std::uint32_t>{1, 65535};
    // A format the family does not take is converted by SDL from f32.
    config.sample_format = format_of(setup.format).value_or(SampleFormat::F32);
    return config;
}

// The format of the stream we have open, for drivers that cannot describe their default: looking at
// the default would otherwise open the device a second time (the disk driver would truncate its file).
struct OpenFormat {
    // Guards both fields, which are touched from stream open and close and from the watcher's
    // looks at the default device.
    std::mutex mutex;
    std::optional<SDL_AudioSpec> setup;
    // Counts open streams, so closing one while another still plays does not forget the format.
    int streams = 0;
};
OpenFormat& open_format() {
    static OpenFormat s;
    return s;
}

// One SDL device. SDL holds a raw pointer to this object as the callback's user data, so it must
// stay at one address from `open` until the destructor has closed the device.
class SdlStream final : public PlatformStream {
public:
    SdlStream(DataCallback data, ErrorCallback error) : data_(std::move(data)), error_(std::move(error)) {}
    ~SdlStream() override {
        // A failed `open` leaves the id at 0 and was never counted, so there is nothing to close
        // or to subtract.
        if (id_ == 0) return;
        SDL_CloseAudioDevice(id_);  // waits for a running callback
        std::lock_guard lock(open_format().mutex);
        if (--open_format().streams == 0) open_format().setup.reset();
    }
    engine::Result<void> open(const StreamConfig& config, SDL_AudioFormat format) {
        SDL_AudioSpec want{};
        want.freq = static_cast<int>(config.sample_rate);
        want.format = format;
        want.channels = static_cast<Uint8>(std::min<std::uint16_t>(config.channels, 255));
        // The SDL field is 16 bits wide, so a larger request is held at 65535 instead of wrapping.
        // With no fixed size the 0 leaves the choice to SDL.
        want.samples = static_cast<Uint16>(std::min<std::uint32_t>(config.fixed_buffer_frames.value_or(0), 65535));
        want.callback = &SdlStream::on_audio;
        want.userdata = this;
        SDL_AudioSpec got{};
        // The null name asks for the default device. Allowing no changes makes SDL convert, so the
        // callback receives exactly the format its typed view was built for. The device opens
        // paused and stays silent until `play`.
        id_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
        if (id_ == 0) return engine::fail(SDL_GetError());
        std::lock_guard lock(open_format().mutex);
        ++open_format().streams;
        open_format().setup = got;
        return {};
    }
    engine::Result<void> play() override {
        SDL_PauseAudioDevice(id_, 0);
        return {};
    }
    void check_status() override {
        // Reports a stop once; without the flag the watcher's polling would repeat the error every
        // interval. The flag is a plain bool, so calls must come from one thread at a time.
        if (id_ != 0 && !lost_reported_ && SDL_GetAudioDeviceStatus(id_) == SDL_AUDIO_STOPPED) {
            lost_reported_ = true;
            error_(StreamError{StreamError::Kind::DeviceNotAvailable, "the device stopped playing"});
        }
    }

private:
    static void SDLCALL on_audio(void* user, Uint8* bytes, int len) {
        auto* self = static_cast<SdlStream*>(user);
        // A negative length becomes an empty span rather than a huge size. SDL passes no timing to
        // its callback, so `callback_deadline` yields 0 on this path.
        self->data_(std::span<std::byte>(reinterpret_cast<std::byte*>(bytes), static_cast<std::size_t>(std::max(len, 0))),
                    std::nullopt);
    }
    DataCallback data_;
    ErrorCallback error_;
    SDL_AudioDeviceID id_ = 0;
    bool lost_reported_ = false;
};

// A snapshot of the default device at the time of the look; its answers do not change afterwards,
// so the watcher asks the host for a new one each time.
class SdlDevice final : public PlatformDevice {
public:
    SdlDevice(std::optional<std::string> name, SDL_AudioSpec setup) : name_(std::move(name)), format_(setup) {}
    engine::Result<std::string> name() const override {
        if (!name_) return engine::fail("the driver does not name its default output device");
        return *name_;
    }
    engine::Result<std::string> id() const override { return engine::fail("SDL identifies devices only by their names"); }
    engine::Result<OutputConfig> default_output_config() const override { return config_of(format_); }
    engine::Result<std::shared_ptr<PlatformStream>> build_output_stream(const StreamConfig& config, SampleFormat format,
                                                                        DataCallback data, ErrorCallback error) override {
        auto sdl = sdl_format(format);
        if (!sdl) return engine::failf("SDL plays no {} output", format_name(format));
        auto stream = std::make_shared<SdlStream>(std::move(data), std::move(error));
        // On failure the new stream is dropped here, along with the callbacks it was given.
        if (auto opened = stream->open(config, *sdl); !opened) return std::unexpected(std::move(opened.error()));
        return stream;
    }

private:
    std::optional<std::string> name_;
    SDL_AudioSpec format_;
};

class SdlHost final : public Host {
public:
    // Tries three sources in turn: SDL's own description of the default, the format of a stream
    // already open, and a brief trial open. The last two give a device without a name.
    std::shared_ptr<PlatformDevice> default_output_device() override {
        if (!ready()) return nullptr;
        char* name = nullptr;
        SDL_AudioSpec setup{};
        if (SDL_GetDefaultAudioInfo(&name, &setup, 0) == 0) {
            std::optional<std::string> text;
            // Copied before `SDL_free`, as the string SDL returns belongs to the caller.
            if (name) text = std::string(name);
            SDL_free(name);
            return std::make_shared<SdlDevice>(std::move(text), setup);
        }
        {
            std::lock_guard lock(open_format().mutex);
            if (open_format().setup) return std::make_shared<SdlDevice>(std::nullopt, *open_format().setup);
        }
        SDL_AudioSpec want{};
        want.freq = 48000;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 512;
        SDL_AudioSpec got{};
        // Here any change is allowed, the reverse of `SdlStream::open`, so `got` tells what the
        // device itself takes rather than echoing the 48000 Hz stereo request. The device is
        // closed again without being started.
        const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_ANY_CHANGE);
        if (id == 0) return nullptr;
        SDL_CloseAudioDevice(id);
        return std::make_shared<SdlDevice>(std::nullopt, got);
    }

private:
    static bool ready() {
        // Initialised on first use, and the outcome is kept for the whole process: after a failure
        // each later look returns null without a new attempt.
        static const bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        return ok;
    }
};

}  // namespace sdl

std::optional<SampleFormat> from_sdl_format(std::uint16_t format) noexcept { return sdl::format_of(format); }
// Not an exact inverse of `from_sdl_format`: byte order is lost on the way, so on a little-endian
// machine big-endian 16-bit samples map to `I16` and come back as little-endian ones.
std::optional<std::uint16_t> to_sdl_format(SampleFormat format) noexcept { return sdl::sdl_format(format); }

// Every caller shares one host, created on the first call and held by the static for the rest of
// the process.
std::shared_ptr<Host> sdl_host() {
    static const auto host = std::make_shared<sdl::SdlHost>();
    return host;
}

}  // namespace quarnel_app::sound::output::device
