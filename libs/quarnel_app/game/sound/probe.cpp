/*
 * Records a sound session for later study as a JSON-lines timeline, with summaries in the log. The
 * folder comes from a switch, and starting the probe opens the timeline and a writer thread. From
 * then on one frame system polls the mixer at intervals and another stamps a mark on F9. Lines
 * travel through an unbounded channel, which keeps file writes off the calling thread, and they
 * carry both elapsed time and the tap's frame count. On destruction the sender must be dropped
 * before the writer is waited for.
 */
#include "quarnel_app/game/sound/probe.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/core/fatal.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/core/utf8.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/session/switches.hpp"

namespace quarnel_app::sound::probe {

namespace {

constexpr std::size_t WRITE_BUFFER_BYTES = 8 * 1024;
// Counted in characters, not bytes.
constexpr std::size_t RULE_WIDTH = 72;

// Pads a heading with dashes to RULE_WIDTH. The ARMED heading is 21 characters long, so it gets 51
// dashes. A heading already that wide is returned as it is.
std::string rule(std::string_view head) {
    std::string line(head);
    std::size_t width = 0;
    // Steps by code point because a dash takes three bytes in UTF-8; counting bytes would leave
    // headings that contain dashes too short.
    for (std::size_t at = 0; at < head.size(); at += engine::utf8::next(head, at).length) ++width;
    for (; width < RULE_WIDTH; ++width) line += "─";
    return line;
}

// Unreadable bytes become U+FFFD, one for each ill-formed sequence.
std::string lossy_text(std::string_view bytes) {
    std::string out;
    for (std::size_t at = 0; at < bytes.size();) {
        const engine::utf8::Next next = engine::utf8::next(bytes, at);
        if (next.ok) {
            out.append(bytes.substr(at, next.length));
            at += next.length;
        } else {
            out += "\xEF\xBF\xBD";
            at += next.invalid_length;
        }
    }
    return out;
}

// Growth of a running total since the last look. A total that went down gives 0, where plain
// unsigned subtraction would wrap to a huge number: 7 after 5 gives 2, 3 after 5 gives 0.
std::uint64_t increase(std::uint64_t now, std::uint64_t before) { return now > before ? now - before : 0; }

// The floor of 0.000001 keeps silence finite: 1.0 gives 0 dB, 0.5 about -6 dB, and 0 gives -120 dB
// instead of minus infinity.
double log_db(float value) { return 20.0 * std::log10(std::max(static_cast<double>(value), 0.000001)); }

// Waits for a line, writes it and every line already waiting, then flushes; ends once every sender
// is gone. Write errors are left to the next line.
void write_lines(engine::Receiver<std::string>& lines, std::FILE* file) {
    for (;;) {
        auto line = lines.recv();
        if (!line) break;
        (void)std::fwrite(line->data(), 1, line->size(), file);
        (void)std::fputc('\n', file);
        while (auto more = lines.try_recv()) {
            (void)std::fwrite(more->data(), 1, more->size(), file);
            (void)std::fputc('\n', file);
        }
        (void)std::fflush(file);
    }
    (void)std::fflush(file);
}

}  // namespace

// Merges three sources into one reading. The peak, over, gain, nan and load values cover the time
// since the last poll, while the remaining fields are running totals that Probe::tick turns into
// increases. Without a kit callback the kit counts keep their defaults.
TickInput MixerSource::poll() {
    const mixer::HealthSummary health = mixer_.poll_health();
    const meter::MixStatsSnapshot mix = mixer_.stats().drain();
    const KitCounts kits = kits_ ? kits_() : KitCounts{};
    return TickInput{
        .peak = mix.peak,
        .over = mix.over,
        .gain = mix.min_gain,
        .nan = mix.nan,
        .load = mixer_.take_load_peak(),
        .deadline_misses = health.underruns_total,
        .refused = health.spatial_refused,
        .stream_errors = health.stream_errors_total,
        .voices_stolen = kits.voices_stolen,
        .voices_denied = kits.voices_denied,
        .copies_dropped = kits.copies_dropped,
    };
}

// Returns no folder when the switch is unset, empty or one of the "off" words. The "on" words
// select sound-probe under the local state folder, and any other text is taken as a path. The
// comparison is exact, so a folder really named on has to be written as ./on.
std::optional<std::filesystem::path> output_dir() {
    const std::optional<std::string> raw = quarnel_app::switches::sound_probe.raw();
    if (!raw) return std::nullopt;
    const std::string value = lossy_text(*raw);
    if (value.empty() || value == "false" || value == "off" || value == "0") return std::nullopt;
    std::filesystem::path folder;
    if (value == "true" || value == "yes" || value == "on" || value == "1") {
        const std::optional<local_state::Path> home = local_state::home();
        if (!home) {
            engine::log::warn(
                "sound probe: no quarnel-config folder to write into (hermetic run) — set QUARNEL_SOUND_PROBE=<dir> to name one. "
                "Not recording.");
            return std::nullopt;
        }
        folder = *home / "sound-probe";
    } else {
        folder = value;
    }
    // The error-code form reports a failure here instead of throwing, so a folder that cannot be
    // made costs the recording and not the program. A folder that already exists is no error.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        engine::log::warn("sound probe: cannot create {}: {} — not recording", folder.string(), ec.message());
        return std::nullopt;
    }
    return folder;
}

// Makes a name fit inside a JSON string: a"b becomes a\"b, and control characters, line breaks
// among them, become spaces, so one event stays on one line.
std::string escape(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        if (c == '"' || c == '\\') {
            out += '\\';
            // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
            // negative there, compare below 32 and be blanked.
            out += c;
        } else if (static_cast<unsigned char>(c) < 32) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

// Logs one interval's summary. Problems are separate lines that appear only when their count is
// above zero, while the mix level is reported either way, so a quiet interval still leaves one
// line.
void speak(const Summary& s, std::uint32_t sample_rate) {
    if (s.nan > 0)
        engine::log::error(
            "sound probe: {} NON-FINITE sample(s) in the mix — that is a defect upstream, not a loud passage, and it is "
            "inaudible to every other meter. This is very likely what you are hearing.",
            s.nan);
    if (s.deadline_misses > 0)
        engine::log::warn(
            "sound probe: {} missed mix deadline(s), peak load {:.0f}% of budget — an underrun is audible as a crack and the "
            "limiter cannot touch it.",
            s.deadline_misses, s.max_load * 100.0);
    if (s.refused > 0) engine::log::warn("sound probe: {} sound(s) refused (voice arena full)", s.refused);
    if (s.over > 0) {
        // The count is in samples of a stereo mix, hence the halving: 960 samples at 48000 Hz are
        // 480 frames, or 10 ms. A zero rate gives 0 instead of a division by zero.
        const double over_ms = sample_rate == 0 ? 0.0 : static_cast<double>(s.over) / 2.0 / sample_rate * 1000.0;
        engine::log::warn("sound probe: mix asked {:.2f}x full scale ({:+.1f} dBFS) for ~{:.0f} ms; limiter pulled {:.1f} dB; {} voice(s) live.",
                          s.max_peak, log_db(s.max_peak), over_ms, log_db(s.min_gain), s.max_voices);
    } else {
        engine::log::info("sound probe: mix peak {:.2f}, {} voice(s), load {:.0f}% — nothing over full scale.", s.max_peak,
                          s.max_voices, s.max_load * 100.0);
    }
}

Probe::Probe(std::filesystem::path folder, std::uint32_t sample_rate, mix_tap::FramesSeen frames_seen)
    : folder_(std::move(folder)),
      started_(std::chrono::steady_clock::now()),
      frames_seen_(std::move(frames_seen)),
      sample_rate_(sample_rate) {}

Probe::~Probe() {
    // The writer ends once the last sender is gone; wait for it so that every line reaches the file.
    lines_.reset();
    // The future is not valid when no timeline could be opened, and waiting on such a future is
    // undefined.
    if (finished_.valid()) finished_.wait();
}

// Builds the probe, its timeline and its writer. If the file cannot be opened the probe is still
// returned, but without a sender, so its events are dropped. A writer thread that fails to start
// is fatal.
Probe Probe::start(std::filesystem::path folder, std::uint32_t sample_rate, mix_tap::FramesSeen frames_seen,
                   const mix_tap::ThreadStarter& start_writer) {
    Probe probe(std::move(folder), sample_rate, std::move(frames_seen));
    auto [tx, rx] = engine::unbounded<std::string>();
    const std::filesystem::path timeline = probe.folder_ / "timeline.jsonl";
    // This mode truncates, so a timeline left in the same folder by an earlier session is
    // replaced.
    if (std::FILE* file = std::fopen(timeline.c_str(), "wb"); !file) {
        engine::log::warn("sound probe: cannot create {}: {}", timeline.string(), std::strerror(errno));
    } else {
        // Has to come before the first write to the stream. Full buffering leaves it to
        // write_lines to flush after each batch.
        std::setvbuf(file, nullptr, _IOFBF, WRITE_BUFFER_BYTES);
        auto done = std::make_shared<std::promise<void>>();
        std::shared_future<void> finished = done->get_future().share();
        // The file closes with the last copy of the thread's body, run or not.
        std::shared_ptr<std::FILE> owned(file, [](std::FILE* f) { std::fclose(f); });
        // The thread's body takes over the receiver and the file. It lets go of the file before
        // fulfilling the promise, so whoever waits on the future does not get ahead of the close.
        auto started = start_writer("sound-probe", [rx = std::move(rx), owned = std::move(owned), done]() mutable {
            write_lines(rx, owned.get());
            owned.reset();
            done->set_value();
        });
        if (!started) engine::fatal("spawn sound-probe writer: " + started.error().to_string());
        probe.lines_.emplace(std::move(tx));
        probe.finished_ = std::move(finished);
    }
    // Sent before the probe is handed out, which makes it the first line of the timeline.
    probe.send_meta();

    engine::log::info("{}", rule("── sound probe ARMED "));
    engine::log::info("recording to {}", probe.folder_.string());
    engine::log::info("pre.wav        the mix as the game asked for it (before the limiter)");
    engine::log::info("post.wav       what you actually heard (after it)");
    engine::log::info("timeline.jsonl levels, voices, deadline misses, every kit start");
    engine::log::info("PRESS F9 THE MOMENT YOU HEAR IT — that stamps the exact sample, so I read");
    engine::log::info("outward from your mark instead of guessing which of ten minutes you meant.");
    engine::log::info("Play until it happens a few times, then quit normally.");
    engine::log::info("{}", rule(""));
    return probe;
}

// Position in the recording, or 0 without a counter. Relaxed order is enough because the number is
// used by itself and no other data is read on the strength of it.
std::uint64_t Probe::frames_now() const {
    return frames_seen_ ? frames_seen_->load(std::memory_order_relaxed) : 0;
}

void Probe::send(std::string line) {
    if (lines_) (void)lines_->send(std::move(line));
}

// Gives the reader of the timeline the rate that turns the frame counts under "a" into seconds.
void Probe::send_meta() {
    send(fmt::format("{{\"t\":0.000,\"a\":0,\"ev\":\"meta\",\"rate\":{},\"tick\":0.05}}", sample_rate_));
}

// The fields argument is a ready-made run of JSON members without a leading comma; the comma is
// added here when there are any. Neither name nor fields is escaped, so callers must pass valid
// JSON text.
void Probe::event(std::string_view name, std::string_view fields) {
    if (!lines_) return;
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    send(fmt::format("{{\"t\":{:.3f},\"a\":{},\"ev\":\"{}\"{}{}}}", t, frames_now(), name, fields.empty() ? "" : ",", fields));
}

// Only the sound's name is escaped; category and mode go in as given and must hold no quotes or
// backslashes.
void Probe::note_play(std::uint32_t kit, std::string_view name, std::string_view category, std::string_view mode) {
    event("play", fmt::format("\"kit\":{},\"name\":\"{}\",\"cat\":\"{}\",\"sp\":\"{}\"", kit, escape(name), category, mode));
}

// Call once per frame. Most of the work waits until TICK_SECONDS have built up, except on exit,
// which forces a last tick, a summary and the end event.
void Probe::tick(std::chrono::duration<double> frame_time, bool exiting, TickSource& source) {
    // Taken on each call, ahead of the interval check, so a short burst of voices between two
    // ticks still shows in the summary. The tick line itself has only the count at that moment.
    summary_.max_voices = std::max(summary_.max_voices, source.voices_in_use());
    since_tick_ += frame_time.count();
    since_summary_ += frame_time.count();
    if (since_tick_ < TICK_SECONDS && !exiting) return;
    // Reset to zero rather than reduced by the interval, so a long frame produces one tick and not
    // several to catch up.
    since_tick_ = 0.0;

    const TickInput now = source.poll();
    const std::uint64_t misses = increase(now.deadline_misses, last_.deadline_misses);
    const std::uint64_t refused = increase(now.refused, last_.refused);
    const std::uint64_t errors = increase(now.stream_errors, last_.stream_errors);
    const std::uint64_t stolen = increase(now.voices_stolen, last_.voices_stolen);
    const std::uint64_t denied = increase(now.voices_denied, last_.voices_denied);
    const std::uint64_t copies = increase(now.copies_dropped, last_.copies_dropped);
    // Must follow the differences above, which compare against the previous reading.
    last_ = now;

    event("tick", fmt::format("\"peak\":{:.4f},\"over\":{},\"gain\":{:.4f},\"nan\":{},\"load\":{:.3f},\"voices\":{},\"overruns\":{},"
                              "\"refused\":{},\"errors\":{},\"stolen\":{},\"denied\":{},\"copies\":{}",
                              now.peak, now.over, now.gain, now.nan, now.load, source.voices_in_use(), misses, refused, errors,
                              stolen, denied, copies));

    summary_.max_peak = std::max(summary_.max_peak, now.peak);
    // Over and nan are added as read because each poll delivers them for its own interval; the
    // totals go in as the increases worked out above.
    summary_.over += now.over;
    summary_.nan += now.nan;
    summary_.min_gain = std::min(summary_.min_gain, now.gain);
    summary_.max_load = std::max(summary_.max_load, now.load);
    summary_.deadline_misses += misses;
    summary_.refused += refused;
    summary_.stolen += stolen;
    summary_.denied += denied;

    // Repeated as an event of its own, besides the figure in the tick line, so that the moment can
    // be found by event name.
    if (refused > 0) event("refused", fmt::format("\"n\":{}", refused));
    if (errors > 0) event("stream_error", fmt::format("\"n\":{}", errors));

    if (since_summary_ >= SUMMARY_SECONDS || exiting) {
        since_summary_ = 0.0;
        speak(summary_, sample_rate_);
        // A fresh summary makes the next one cover its own interval only.
        summary_ = Summary{};
    }
    if (exiting) {
        event("end", "");
        engine::log::info("{}", rule("── sound probe closed "));
        engine::log::info("{} marker(s) stamped. Files in {}", markers_, folder_.string());
        engine::log::info("Read it back with:  scripts/soundprobe.py {}", folder_.string());
        engine::log::info("{}", rule(""));
    }
}

// Numbers marks from 1. The count goes up even when no timeline is open, and the closing message
// reports it.
void Probe::mark() {
    ++markers_;
    event("mark", fmt::format("\"n\":{}", markers_));
    // 96000 frames at 48000 Hz read as 2.00 s into the capture.
    const double at = sample_rate_ == 0 ? 0.0 : static_cast<double>(frames_now()) / sample_rate_;
    engine::log::info("sound probe: ▶ MARK {} at {:.2f}s into the capture — noted.", markers_, at);
}

namespace {

// Wraps the mixer and the output's voice counts in a source that lives for this one call, which is
// why the callback may hold the output by reference. Voices in use are the channels plus the zone,
// glue and narration streams.
void tick_system(engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Option<engine::Res<engine::RealTime>> time,
                 engine::MessageReader<engine::AppExit> exits) {
    // Read before the early return, so exit messages are consumed even when there is no probe.
    const bool exiting = !exits.read().empty();
    if (!output || !(*output)->probe || !(*output)->mixer) return;
    SoundOutput& out = **output;
    MixerSource source(*out.mixer, [&out] {
        return KitCounts{
            .voices_in_use = out.channels.size() + out.zone_stream_voices + out.glue_stream_voices + out.narration_stream_voices,
            .voices_stolen = out.voices_stolen,
            .voices_denied = out.voices_denied,
            .copies_dropped = out.copies_dropped,
        };
    });
    // Without a clock the frame counts as zero seconds, so no interval builds up and only an exit
    // brings a tick.
    const std::chrono::duration<double> frame = time ? std::chrono::duration<double>((*time)->delta()) : std::chrono::duration<double>(0);
    out.probe->tick(frame, exiting, source);
}

void marker_system(engine::Option<engine::NonSendMut<SoundOutput>> output,
                   engine::Option<engine::Res<engine::platform::InputState>> input) {
    if (!output || !(*output)->probe || !input) return;
    // Reacts to the press and not to the key being held, so one press stamps one mark.
    if ((*input)->keys.just_pressed(engine::platform::KeyCode::F9)) (*output)->probe->mark();
}

}  // namespace

void plugin(engine::App& app) {
    app.add_systems(engine::Update, engine::system("sound::probe::tick", &tick_system));
    app.add_systems(engine::Update, engine::system("sound::probe::marker", &marker_system));
}

}  // namespace quarnel_app::sound::probe
