// Building the mixer's routing, its play operations and setters, and the health poll that services
// the output.
#include "quarnel_app/game/sound/mixer.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/log.hpp"
#include "quarnel_app/session/cvars/file.hpp"
#include "quarnel_app/game/sound/limiter.hpp"
#include "quarnel_app/game/sound/math.hpp"
#include "quarnel_app/session/switches.hpp"

namespace quarnel_app::sound::mixer {

namespace {

std::string_view trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n\f\v");
    return s.substr(first, last - first + 1);
}

// Numbers as the settings write them: surrounding white space and one leading '+' are accepted.
std::string_view number_text(std::string_view s) {
    // std::from_chars accepts neither leading white space nor a plus sign, so both go first. " +50
    // " becomes "50"; "++50" keeps one plus and is refused by the callers.
    s = trimmed(s);
    if (s.starts_with('+')) s.remove_prefix(1);
    return s;
}

// Shared by the master volume and the output gate, so that neither jumps to its new level.
engine::audio::Tween volume_glide() { return engine::audio::Tween{VOLUME_GLIDE_SECONDS}; }

// Milliseconds of a frame count; 0 for a rate the output did not give.
double frames_to_ms(std::uint32_t frames, std::uint32_t rate) {
    // 512 frames at 48000 Hz are about 10.7 ms.
    return rate == 0 ? 0.0 : static_cast<double>(frames) / static_cast<double>(rate) * 1000.0;
}

// An absent value is passed over, not treated as 0, which would win every comparison. The result
// is absent only when both are.
std::optional<double> min_of(std::optional<double> a, std::optional<double> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

}  // namespace

// The stored text must be one finite number, or the default is used. It is rounded and then held
// between 10 and 1000: "49.6" gives 50, "3" gives 10 and "5000" gives 1000.
std::uint32_t mix_ahead_ms_from(const std::optional<std::string>& stored) {
    if (!stored) return DEFAULT_MIX_AHEAD_MS;
    const std::string_view text = number_text(*stored);
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The check on `end` refuses trailing text such as "50ms". from_chars also reads "inf" and
    // "nan", and a NaN would pass through the clamp into an undefined integer conversion.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return DEFAULT_MIX_AHEAD_MS;
    return static_cast<std::uint32_t>(std::clamp(std::round(value), 10.0, 1000.0));
}

// Not clamped, unlike the mix-ahead: any whole number from 1 to the 32-bit maximum is passed on.
// Zero, "-1", "512.5" and values too large for 32 bits give the default.
std::uint32_t io_buffer_frames_from(const std::optional<std::string>& value) {
    if (!value) return DEFAULT_IO_BUFFER_FRAMES;
    const std::string_view text = number_text(*value);
    std::uint32_t frames = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), frames);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || frames == 0) return DEFAULT_IO_BUFFER_FRAMES;
    return frames;
}

BufferSettings read_buffer_settings() {
    return BufferSettings{.io_buffer_frames = io_buffer_frames_from(quarnel_app::switches::io_buffer.var()),
                          .mix_ahead_ms = mix_ahead_ms_from(cvars::boot_cvar("SoundBufferSize"))};
}

// Hands out the queued polls one per call, oldest first. Once the queue is empty the report is
// blank but still carries the last known rate and reopen count, so the caller's figures do not
// fall back to nothing.
OutputPoll OfflineMixerOutput::service() {
    if (polls_.empty()) {
        OutputPoll quiet;
        quiet.sample_rate = sample_rate_;
        quiet.reopens = reopens_;
        return quiet;
    }
    OutputPoll poll = std::move(polls_.front());
    polls_.pop_front();
    if (poll.sample_rate) sample_rate_ = *poll.sample_rate;
    reopens_ = poll.reopens;
    return poll;
}

DeviceOutput::DeviceOutput(BufferSettings settings, std::shared_ptr<output::device::Host> host)
    : backend_(output::OutputSettings{.io_buffer_frames = settings.io_buffer_frames, .mix_ahead_ms = settings.mix_ahead_ms}, std::move(host)) {}

OutputPoll DeviceOutput::service() {
    OutputPoll poll;
    // The rate and the reopen count are read after this call, so a change made while servicing
    // shows up in the same poll.
    poll.report = backend_.service();
    poll.sample_rate = backend_.sample_rate();
    poll.reopens = backend_.reopens();
    return poll;
}

engine::Result<Mixer> Mixer::open(std::shared_ptr<output::device::Host> host, const std::optional<std::filesystem::path>& probe_folder) {
    return create(std::make_unique<DeviceOutput>(read_buffer_settings(), std::move(host)), probe_folder);
}

// The whole main-track chain is put together in the settings first, because the manager takes them
// over when it is created. The reverb send and the listener are allocated from the manager and so
// come after it. A failure in any of these three steps returns an error naming the step, and no
// Mixer; a tap that cannot create its file does not stop the build.
engine::Result<Mixer> Mixer::create(std::unique_ptr<MixerOutput> output, const std::optional<std::filesystem::path>& probe_folder) {
    // The taps write at the device's rate, so it is asked before the track is built; an output
    // that cannot be described records nothing.
    const std::optional<std::uint32_t> known_rate = output->describe_rate();
    auto meter_state = std::make_shared<meter::MixStats>();
    // Shared with the limiter in the chain, so set_limiter() can still reach it after the track
    // settings have been moved away.
    auto limiter_on = std::make_shared<std::atomic<bool>>(true);

    // Master volume, meter, ["pre.wav"], limiter, ["post.wav"], [QUARNEL_MIX_TAP], output gate.
    engine::audio::AudioManagerSettings settings;
    settings.main_track.volume_db = 0.0f;
    settings.main_track.sound_capacity = engine::audio::MAIN_SOUND_CAPACITY;
    // The order of the calls from here on is the order of the chain. The meter therefore sees the
    // mix with the master volume applied but before the limiter has lowered anything.
    engine::audio::VolumeControlHandle master_gain = settings.main_track.add_volume_control(0.0f);
    meter::install(settings.main_track, meter_state);
    mix_tap::FramesSeen pre_tap_frames;
    if (probe_folder && known_rate) {
        // If the file cannot be created, `pre_tap_frames` stays null and the chain is built
        // without this tap.
        if (auto pre = mix_tap::install_at(settings.main_track, *probe_folder / "pre.wav", *known_rate)) pre_tap_frames = std::move(pre->frames_seen);
        // The limiter is installed inside both branches because here it has to fall between the
        // two taps.
        limiter::install(settings.main_track.effects(), meter_state, limiter_on);
        (void)mix_tap::install_at(settings.main_track, *probe_folder / "post.wav", *known_rate);
    } else {
        limiter::install(settings.main_track.effects(), meter_state, limiter_on);
    }
    mix_tap::install(settings.main_track, known_rate);
    // Added last, behind the taps, so closing the gate silences the output but not the recordings.
    engine::audio::VolumeControlHandle output_gate = settings.main_track.add_volume_control(0.0f);
    settings.internal_buffer_frames = engine::audio::CHUNK_FRAMES;
    settings.sub_track_capacity = SPATIAL_VOICE_CAPACITY;

    auto manager = engine::audio::AudioManager::create(std::move(settings), std::move(output));
    if (!manager) return std::unexpected(std::move(manager.error()).with_context("audio device init"));
    Mixer mixer(std::move(*manager));

    // Silent until the interiors raise it; wet only, so the dry path stays on the sub-tracks.
    engine::audio::SendTrackSettings send;
    send.volume_db = engine::audio::SILENCE_DB;
    send.reverb = engine::audio::ReverbSettings{.feedback = 0.5f, .damping = 0.5f, .stereo_width = 1.0f, .mix = 1.0f};
    auto reverb_send = mixer.manager_.add_send_track(send);
    if (!reverb_send) return std::unexpected(std::move(reverb_send.error()).with_context("reverb send alloc"));
    // glm::quat takes w first, so this is the identity rotation.
    auto listener = mixer.manager_.add_listener(glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (!listener) return std::unexpected(std::move(listener.error()).with_context("listener alloc"));

    mixer.device_rate_ = mixer.manager_.sample_rate();
    mixer.pre_tap_frames_ = std::move(pre_tap_frames);
    mixer.listener_ = *listener;
    mixer.reverb_send_ = *reverb_send;
    mixer.reverb_ = reverb_send->reverb();
    mixer.meter_state_ = std::move(meter_state);
    mixer.limiter_on_ = std::move(limiter_on);
    mixer.master_gain_ = std::move(master_gain);
    mixer.output_gate_ = std::move(output_gate);
    return mixer;
}

// `gain` is linear: 0.5 becomes about -6 dB, while 0.001 or less becomes -60 dB.
void Mixer::set_master(float gain) { master_gain_.set_volume(math::db_from_gain(gain), volume_glide()); }

// Relaxed order is enough, since the flag stands alone and no other data is published with it.
void Mixer::set_limiter(bool on) { limiter_on_->store(on, std::memory_order_relaxed); }

// The gate has a control of its own, so closing and reopening it leaves the master level as it
// was.
void Mixer::set_output_gate(bool open) { output_gate_.set_volume(open ? 0.0f : engine::audio::SILENCE_DB, volume_glide()); }

void Mixer::set_listener(glm::vec3 position, glm::quat rotation) { listener_.set(position, rotation); }

engine::Result<engine::audio::SoundHandle> Mixer::play_2d(engine::audio::StaticSoundData sound) {
    return engine::with_context(manager_.play(std::move(sound)), "play 2d");
}

// Gives the sound a spatial track of its own and returns both handles, so that the caller can move
// the track while the sound plays.
engine::Result<Spatial> Mixer::play_3d(engine::audio::StaticSoundData sound, glm::vec3 position, bool wet) {
    engine::audio::SpatialTrackSettings track_settings;
    track_settings.position = position;
    track_settings.listener = listener_.id();
    track_settings.panning_strength = engine::audio::DEFAULT_PANNING_STRENGTH;
    // Sent at 0 dB, so how much reverb is heard depends on the volume of the send track.
    if (wet) track_settings.sends.push_back(engine::audio::SendLevel{.send = reverb_send_.id(), .db = 0.0f});
    auto track = manager_.add_spatial_sub_track(track_settings);
    if (!track) {
        // Counts refused tracks only; a sound that fails to play on a track it was given does not
        // add to this figure.
        ++spatial_refused_;
        return std::unexpected(std::move(track.error()).with_context(fmt::format("spatial track alloc ({}-voice ceiling)", SPATIAL_VOICE_CAPACITY)));
    }
    auto sound_handle = track->play(std::move(sound));
    if (!sound_handle) return std::unexpected(std::move(sound_handle.error()).with_context("play 3d"));
    return Spatial{std::move(*track), *sound_handle};
}

engine::Result<engine::audio::StreamHandle> Mixer::play_stream(engine::audio::StreamingSoundData stream) {
    return engine::with_context(manager_.play(std::move(stream)), "play stream");
}

// Moves new errors from the manager into a queue of at most 64, dropping the oldest when it is
// full. The total also counts the dropped ones: 70 errors that nobody takes leave 64 queued and a
// total of 70.
void Mixer::collect_stream_errors() {
    // Errors nobody takes must not pile up for the whole run.
    constexpr std::size_t kKeptStreamErrors = 64;
    for (auto& e : manager_.drain_stream_errors()) {
        ++stream_errors_total_;
        if (stream_errors_.size() == kKeptStreamErrors) stream_errors_.pop_front();
        stream_errors_.push_back(std::move(e));
    }
}

// Collects first, so an error the manager has just reported is found too. The oldest error of this
// stream is removed and returned, and a further call gives the next one or nothing. An error
// already pushed out by newer ones is not found.
std::optional<engine::Error> Mixer::take_stream_error(const engine::audio::StreamHandle& stream) {
    collect_stream_errors();
    for (auto it = stream_errors_.begin(); it != stream_errors_.end(); ++it)
        if (it->sound == stream) {
            // Moved out before the erase, which destroys the element and invalidates the iterator;
            // the return right after keeps the loop from using it.
            engine::Error error = std::move(it->error);
            stream_errors_.erase(it);
            return error;
        }
    return std::nullopt;
}

void set_track_position(engine::audio::SpatialTrackHandle& track, glm::vec3 position) { track.set_position(position); }

void Mixer::log_event(const OutputEvent& event) const {
    switch (event.kind) {
        case OutputEvent::Kind::Opened:
            engine::log::info("audio: {} — {} Hz, IO buffer {} frames (~{:.1f} ms), mix-ahead {} ms, device latency ~{:.1f} ms", event.text,
                              event.sample_rate, event.buffer_frames, frames_to_ms(event.buffer_frames, event.sample_rate),
                              event.mix_ahead_ms, frames_to_ms(event.device_latency_frames, event.sample_rate));
            break;
        case OutputEvent::Kind::Dropped: engine::log::warn("audio: output stream dropped — {}; reopening", event.text); break;
        case OutputEvent::Kind::Refused: engine::log::warn("audio: output device refused — {}; retrying", event.text); break;
        case OutputEvent::Kind::Gone: engine::log::error("audio: output is gone for good — {}", event.text); break;
    }
}

// Folds one report into the running figures: minima and maxima are kept, counts and underrun time
// are summed, and the buffer and block lengths are replaced by the latest. The separate underrun
// total is the one poll_health() returns.
void Mixer::merge_figures(const OutputReport& f) {
    CycleStats& c = cycle_stats_;
    c.min_lead_ms = min_of(c.min_lead_ms, f.min_lead_ms);
    c.min_fill_ms = min_of(c.min_fill_ms, f.min_fill_ms);
    c.io_cycles += f.io_cycles;
    c.underruns += f.underruns;
    c.underrun_ms += f.underrun_ms;
    underruns_total_ += f.underruns;
    c.max_io_ms = std::max(c.max_io_ms, f.max_io_ms);
    c.max_gap_ms = std::max(c.max_gap_ms, f.max_gap_ms);
    c.max_render_ms = std::max(c.max_render_ms, f.max_render_ms);
    c.buffer_ms = f.buffer_ms;
    c.block_ms = f.block_ms;
}

// Services the output once, logs what happened and returns the running totals. The report is
// merged and the stream errors are collected before the summary is built, so it includes this
// poll.
HealthSummary Mixer::poll_health() {
    // The cast is unchecked and holds because create() gives the manager a MixerOutput as its
    // backend.
    auto& output = static_cast<MixerOutput&>(manager_.backend());
    const OutputPoll poll = output.service();
    // A poll without a rate keeps the last known one. The reopen count below is assigned, not
    // added, because the output already reports a running total.
    if (poll.sample_rate) device_rate_ = poll.sample_rate;
    reopens_total_ = poll.reopens;
    for (const OutputEvent& event : poll.report.events) log_event(event);
    // Load is the longest render time over the length of a block: 4 ms for a 10 ms block is 0.4,
    // and above 1 a block took longer to render than to play. A poll with no rendered blocks
    // leaves the previous load standing; the second test prevents a division by zero.
    if (poll.report.render_blocks > 0 && poll.report.block_ms > 0) {
        load_now_ = static_cast<float>(poll.report.max_render_ms / poll.report.block_ms);
        load_peak_ = std::max(load_peak_, load_now_);
    }
    merge_figures(poll.report);
    // The count of failed streams belongs in the report even when no owner has asked after them yet.
    collect_stream_errors();
    return HealthSummary{underruns_total_, reopens_total_, spatial_refused_, stream_errors_total_, load_now_, load_peak_};
}

}  // namespace quarnel_app::sound::mixer
