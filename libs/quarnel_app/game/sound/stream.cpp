/*
 * Opens archive files and memory buffers as streams of the audio engine and watches whether they
 * keep up while playing. Both openers wrap their bytes in a PromotingSource and go through
 * open_promoting, which sets the shared armed flag once the open has succeeded; from then on a
 * read or seek marks its thread. StreamWatch stands apart from the sources: it compares how far a
 * stream's position moves with the frame time that passed, and returns a line to log when the
 * position falls behind.
 */
#include "quarnel_app/game/sound/stream.hpp"

#include <sstream>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_mpq/archive_file.hpp"

namespace quarnel_app::sound::stream {

namespace {

// One flag per thread, so it is read and set without a lock.
thread_local bool promoted = false;

// An archive file as the decoders' source.
class ArchiveFileSource final : public engine::audio::ByteSource {
public:
    // The length comes from the caller and is reported as given, without asking the file.
    ArchiveFileSource(quarnel_mpq::ArchiveFile file, std::uint64_t byte_len) : file_(std::move(file)), byte_len_(byte_len) {}
    engine::Result<std::size_t> read(std::span<std::uint8_t> out) override {
        auto n = file_.read(out);
        // Just the text of the archive error is carried over into the engine's error type.
        if (!n) return std::unexpected(engine::Error(n.error().text));
        return *n;
    }
    engine::Result<std::uint64_t> seek(engine::audio::SeekFrom from, std::int64_t offset) override {
        const auto whence = from == engine::audio::SeekFrom::Start ? quarnel_mpq::SeekFrom::Start
                            : from == engine::audio::SeekFrom::End ? quarnel_mpq::SeekFrom::End
                                                                     : quarnel_mpq::SeekFrom::Current;
        auto to = file_.seek(whence, offset);
        if (!to) return std::unexpected(engine::Error(to.error().text));
        return *to;
    }
    [[nodiscard]] std::uint64_t length() const override { return byte_len_; }

private:
    quarnel_mpq::ArchiveFile file_;
    std::uint64_t byte_len_;
};

// The flag stays false while open_stream probes the data, so the opening thread is not marked as a
// decoding thread. It is shared because the source has already been moved into the stream when the
// flag is set.
engine::Result<engine::audio::StreamingSoundData> open_promoting(std::unique_ptr<engine::audio::ByteSource> inner,
                                                                std::uint64_t byte_len) {
    auto armed = std::make_shared<std::atomic<bool>>(false);
    auto opened = engine::audio::open_stream(std::make_unique<PromotingSource>(std::move(inner), armed, byte_len));
    if (!opened) return std::unexpected(std::move(opened.error()).with_context("opening stream"));
    // This release store pairs with the acquire loads in read and seek.
    armed->store(true, std::memory_order_release);
    return opened;
}

}  // namespace

PromotingSource::PromotingSource(std::unique_ptr<engine::audio::ByteSource> inner,
                                 std::shared_ptr<std::atomic<bool>> armed, std::uint64_t byte_len)
    : inner_(std::move(inner)), armed_(std::move(armed)), byte_len_(byte_len) {}

// Promotion is asked for on each armed call, because the calling thread may differ from the last
// one; on a marked thread it returns at once.
engine::Result<std::size_t> PromotingSource::read(std::span<std::uint8_t> out) {
    if (armed_->load(std::memory_order_acquire)) promote_decode_thread();
    return inner_->read(out);
}

engine::Result<std::uint64_t> PromotingSource::seek(engine::audio::SeekFrom from, std::int64_t offset) {
    if (armed_->load(std::memory_order_acquire)) promote_decode_thread();
    return inner_->seek(from, offset);
}

engine::Result<engine::audio::StreamingSoundData> stream_from_source(quarnel_mpq::ArchiveFile file, std::uint64_t byte_len) {
    return open_promoting(std::make_unique<ArchiveFileSource>(std::move(file), byte_len), byte_len);
}

engine::Result<engine::audio::StreamingSoundData> stream_from_bytes(std::vector<std::uint8_t> bytes) {
    // Taken first, because the vector is moved from on the next line.
    const std::uint64_t byte_len = bytes.size();
    return open_promoting(std::make_unique<engine::audio::MemorySource>(std::move(bytes)), byte_len);
}

void promote_decode_thread() {
    if (promoted) return;
    // The thread id is turned into text only when the debug line will be written.
    if (engine::log::enabled(engine::log::Level::Debug)) {
        std::ostringstream id;
        id << std::this_thread::get_id();
        engine::log::debug("audio: stream decode thread {} promoted", id.str());
    }
    promoted = true;
}

bool decode_thread_promoted() { return promoted; }

// The clock and the logger stay out here, so step works purely on the values it is given.
void StreamWatch::feed(const engine::audio::StreamHandle& stream, double dt) {
    if (auto line = step(stream.state(), stream.position(), dt, Clock::now())) {
        if (line->warning) engine::log::warn("{}", line->text);
        else engine::log::debug("{}", line->text);
    }
}

// Walks through Inactive, SpinUp and Advancing and returns at most one line per call. Spin-up is
// timed by the clock, while starvation is judged by the sum of dt.
std::optional<WatchLine> StreamWatch::step(engine::audio::PlaybackState state, double position, double dt,
                                             Clock::time_point now) {
    using engine::audio::PlaybackState;
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    // A stream fading out to its stop still sounds.
    if (state != PlaybackState::Playing && state != PlaybackState::Stopping) {
        // Pausing discards a half-filled window, so audible time before and after a pause is not
        // added together.
        phase = WatchPhase::Inactive;
        counted = advanced = 0;
        return std::nullopt;
    }
    switch (phase) {
        case WatchPhase::Inactive:
            phase = WatchPhase::SpinUp;
            warned = false;
            last_position = position;
            since = now;
            return std::nullopt;
        case WatchPhase::SpinUp: {
            const double elapsed = seconds(now - since);
            // The frame that first sees movement just sets the baseline; its dt is not counted.
            if (position > last_position) {
                phase = WatchPhase::Advancing;
                last_position = position;
                since = now;
                counted = advanced = 0;
                return WatchLine{false, fmt::format("audio: {} took {:.0f} ms to start advancing after the watch first saw it — spin-up, not counted",
                                   label, elapsed * 1000.0)};
            }
            // Warns once per spin-up. The phase stays SpinUp, so a stream that moves at last still
            // reports its delay.
            if (!warned && elapsed > 3.0) {
                warned = true;
                return WatchLine{true, fmt::format("audio: {} has been audible {:.1f} s with its position still at the start — not one sample of it has been heard",
                                   label, elapsed)};
            }
            return std::nullopt;
        }
        case WatchPhase::Advancing: {
            if (position < last_position) {
                // A loop or a seek: a new spin-up, not starvation.
                phase = WatchPhase::SpinUp;
                warned = false;
                last_position = position;
                since = now;
                counted = advanced = 0;
                return std::nullopt;
            }
            // Four frames of 0.25 s fill a window with counted = 1.0. If the position moved 0.8 s,
            // missing is 0.2 and about 200 ms are reported; at 0.95 s the missing 0.05 stays
            // within the tolerance of 0.1.
            counted += dt;
            advanced += position - last_position;
            last_position = position;
            if (counted < 1.0) return std::nullopt;
            const double window = seconds(now - since);
            const double missing = counted - advanced;
            // Kept for the message, since the sums are reset whether or not a line follows. No
            // shortfall carries over into the next window.
            const double was_counted = counted, was_advanced = advanced;
            since = now;
            counted = advanced = 0;
            if (missing <= 0.1) return std::nullopt;
            return WatchLine{true, fmt::format("audio: {} stream starved — ~{:.0f} ms of injected silence over a {:.2f} s window (counted {:.2f} s, position advanced {:.2f} s) — this is what a crackle sounds like",
                               label, missing * 1000.0, window, was_counted, was_advanced)};
        }
    }
    return std::nullopt;
}

}  // namespace quarnel_app::sound::stream
