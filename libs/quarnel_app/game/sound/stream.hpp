// Streamed sounds: music, ambience beds and narration are opened as streams of the audio engine and
// decoded while they play, on the engine's decoding threads. The source marks each decoding thread
// the first time it reads, and a watch reports a playing stream that is slow to start or starves.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/decode.hpp"
#include "engine/audio/sound.hpp"
#include "engine/core/error.hpp"

namespace quarnel_mpq {
class ArchiveFile;
}

namespace quarnel_app::sound::stream {

// The source handed to the decoders: an archive file or bytes in memory. While `armed` (once the
// stream is open) every read and seek happens on a decoding thread and promotes it first.
class PromotingSource final : public engine::audio::ByteSource {
public:
    PromotingSource(std::unique_ptr<engine::audio::ByteSource> inner, std::shared_ptr<std::atomic<bool>> armed,
                    std::uint64_t byte_len);
    engine::Result<std::size_t> read(std::span<std::uint8_t> out) override;
    engine::Result<std::uint64_t> seek(engine::audio::SeekFrom from, std::int64_t offset) override;
    [[nodiscard]] std::uint64_t length() const override { return byte_len_; }

private:
    std::unique_ptr<engine::audio::ByteSource> inner_;
    std::shared_ptr<std::atomic<bool>> armed_;
    std::uint64_t byte_len_;
};

// Opens a stream over an archive file; the probing reads happen on the calling thread.
engine::Result<engine::audio::StreamingSoundData> stream_from_source(quarnel_mpq::ArchiveFile file, std::uint64_t byte_len);
// Opens a stream over a file in memory.
engine::Result<engine::audio::StreamingSoundData> stream_from_bytes(std::vector<std::uint8_t> bytes);

// Marks the calling thread as a stream decoding thread (logged once per thread at debug level).
void promote_decode_thread();
// Whether the calling thread has been marked.
[[nodiscard]] bool decode_thread_promoted();

enum class WatchPhase : std::uint8_t { Inactive, SpinUp, Advancing };

// A line the watch logs: the spin-up at debug level, the stuck start and starvation as warnings.
struct WatchLine {
    bool warning = false;
    std::string text;
};

// The watch over one playing stream; fed once per frame with the real frame time.
struct StreamWatch {
    using Clock = std::chrono::steady_clock;

    WatchPhase phase = WatchPhase::Inactive;
    bool warned = false;
    double last_position = 0;
    Clock::time_point since{};
    std::string_view label;
    double counted = 0;
    double advanced = 0;

    explicit StreamWatch(std::string_view name) : label(name) {}

    void feed(const engine::audio::StreamHandle& stream, double dt);
    // One step over a read state and position at the given instant; answers the line it logged.
    std::optional<WatchLine> step(engine::audio::PlaybackState state, double position, double dt, Clock::time_point now);
};

}  // namespace quarnel_app::sound::stream
