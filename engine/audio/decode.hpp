// Decoding sound files (WAV PCM, IMA and MS ADPCM, MP3) from bytes or a seekable source: whole, into
// static sounds, or incrementally, for streams. Everything one input builds is bounded by its size;
// malformed bytes give an error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/audio/sound.hpp"
#include "engine/core/error.hpp"

namespace engine::audio {

enum class SeekFrom : std::uint8_t { Start, Current, End };

// A readable, seekable file the decoders pull from. After a stream is opened it is read only on the
// engine's decoding thread.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies up to out.size() bytes from the position and advances it; 0 at the end.
    virtual Result<std::size_t> read(std::span<std::uint8_t> out) = 0;
    // Moves the position; refuses one that would be negative or overflow. Returns the new position.
    virtual Result<std::uint64_t> seek(SeekFrom from, std::int64_t offset) = 0;
    [[nodiscard]] virtual std::uint64_t length() const = 0;
};

// A cursor over bytes in memory.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    Result<std::size_t> read(std::span<std::uint8_t> out) override;
    Result<std::uint64_t> seek(SeekFrom from, std::int64_t offset) override;
    [[nodiscard]] std::uint64_t length() const override { return bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
};

// The incremental decoder of one stream: read on the engine's decoding thread only.
class StreamDecoder {
public:
    virtual ~StreamDecoder() = default;
    [[nodiscard]] virtual std::uint32_t sample_rate() const = 0;
    // Total frames when the container says (none for a file whose length is unknown).
    [[nodiscard]] virtual std::optional<std::uint64_t> frames() const = 0;
    // Decodes up to out.size() frames (mono is duplicated to both sides); 0 at the end.
    virtual Result<std::size_t> read(std::span<Frame> out) = 0;
    // Moves to the given frame.
    virtual Result<void> seek(std::uint64_t frame) = 0;
};

// Decodes a whole file.
Result<StaticSoundData> decode_static(std::span<const std::uint8_t> bytes);
// Opens a stream over a source; the probing reads and seeks happen on the calling thread.
Result<StreamingSoundData> open_stream(std::unique_ptr<ByteSource> source);
Result<StreamingSoundData> open_stream(std::vector<std::uint8_t> bytes);
// The decoder alone, for callers that wrap the source (or test the decoding).
Result<std::unique_ptr<StreamDecoder>> open_decoder(std::unique_ptr<ByteSource> source);

}  // namespace engine::audio
