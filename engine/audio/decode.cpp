// Decoding through libsndfile's virtual I/O: the decoders read and seek our ByteSource, never a file
// of their own. Only WAV (PCM, IMA and MS ADPCM, and whatever else WAV carries that libsndfile reads)
// and MPEG audio are accepted.
#include "engine/audio/decode.hpp"

#include <algorithm>
#include <cstdio>
#include <limits>

#include <sndfile.h>

namespace engine::audio {

// A seek may leave the position past the end, so this test comes first: it answers 0 there and
// keeps the unsigned subtraction below from wrapping. With 10 bytes and the position at 8, a
// 4-byte request copies 2, and the next one returns 0.
Result<std::size_t> MemorySource::read(std::span<std::uint8_t> out) {
    if (position_ >= bytes_.size()) return std::size_t{0};
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), bytes_.size() - position_));
    std::copy_n(bytes_.data() + position_, n, out.data());
    position_ += n;
    return n;
}

namespace detail {

// The position a seek of a cursor over `size` bytes lands on; refuses a negative one and one past
// what a signed 64-bit offset can name.
Result<std::uint64_t> decode_cursor_seek(std::uint64_t position, std::uint64_t size, SeekFrom from,
                                         std::int64_t offset) {
    // For End the base is the size itself, so an offset of 0 lands just past the last byte, where
    // a read gives 0.
    const std::uint64_t base = from == SeekFrom::Start ? 0 : from == SeekFrom::Current ? position : size;
    if (offset < 0) {
        // The smallest 64-bit value has no positive counterpart, so negating it would overflow;
        // its magnitude, 2^63, is written out instead.
        const std::uint64_t back = offset == std::numeric_limits<std::int64_t>::min()
                                       ? std::uint64_t{1} << 63
                                       : static_cast<std::uint64_t>(-offset);
        // Compared before subtracting, because the unsigned difference would wrap. From position
        // 10, an offset of -4 gives 6 and -11 is refused.
        if (back > base) return fail("invalid seek to a negative position");
        return base - back;
    }
    const auto forward = static_cast<std::uint64_t>(offset);
    constexpr auto top = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // The sum is tested by subtraction so that it can't overflow, and base > top goes first so
    // that top - base can't wrap either. A result beyond the size is accepted.
    if (base > top || forward > top - base) return fail("invalid seek past the largest position");
    return base + forward;
}

}  // namespace detail

Result<std::uint64_t> MemorySource::seek(SeekFrom from, std::int64_t offset) {
    auto to = detail::decode_cursor_seek(position_, bytes_.size(), from, offset);
    // A refused seek leaves the cursor where it was.
    if (to) position_ = *to;
    return to;
}

namespace detail {

// Keeps decoding within a budget proportional to the bytes: no codec here yields more frames per byte
// than the lowest-rate MPEG layer III stream does (about 24), so a count far beyond that is a lie.
inline constexpr std::uint64_t DECODE_FRAMES_PER_BYTE = 48;
// A fixed allowance on top of the per-byte one, so very short inputs keep some room: 1000 bytes
// may decode to 48 * 1000 + 65536 = 113536 frames.
inline constexpr std::uint64_t DECODE_FRAMES_SLACK = 65536;
// Limits the memory reserved up front on the word of the header, not the decoded length: 1000
// bytes reserve at most 4000 frames.
inline constexpr std::uint64_t DECODE_RESERVE_PER_BYTE = 4;
// Checked before the scratch buffer is sized, which keeps that buffer at 8 * 1024 = 8192 floats or
// fewer.
inline constexpr int DECODE_MAX_CHANNELS = 8;
inline constexpr int DECODE_MAX_RATE = 384000;
inline constexpr std::size_t DECODE_BATCH_FRAMES = 1024;

// A ByteSource over bytes the caller keeps.
class DecodeSpanSource final : public ByteSource {
public:
    // The bytes are borrowed, so they must outlive the decoder reading them; decode_static meets
    // this by keeping its decoder local.
    explicit DecodeSpanSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    Result<std::size_t> read(std::span<std::uint8_t> out) override {
        if (position_ >= bytes_.size()) return std::size_t{0};
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), bytes_.size() - position_));
        std::copy_n(bytes_.data() + position_, n, out.data());
        position_ += n;
        return n;
    }
    Result<std::uint64_t> seek(SeekFrom from, std::int64_t offset) override {
        auto to = decode_cursor_seek(position_, bytes_.size(), from, offset);
        if (to) position_ = *to;
        return to;
    }
    [[nodiscard]] std::uint64_t length() const override { return bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
};

// What libsndfile passes back to each callback as `user`. The callbacks can return just a count or
// a position, so a source's error is parked here until the decoder can report it.
struct DecodeIo {
    ByteSource* source = nullptr;
    std::optional<Error> error;  // the source's first failure, for the decoder's error text
};

sf_count_t decode_io_length(void* user) {
    auto* io = static_cast<DecodeIo*>(user);
    return static_cast<sf_count_t>(std::min<std::uint64_t>(io->source->length(), std::numeric_limits<sf_count_t>::max()));
}
// Translates the C seek origin and reports failure as -1. The first error is kept, since later
// ones may be mere consequences of it.
sf_count_t decode_io_seek(sf_count_t offset, int whence, void* user) {
    auto* io = static_cast<DecodeIo*>(user);
    const SeekFrom from = whence == SEEK_SET ? SeekFrom::Start : whence == SEEK_CUR ? SeekFrom::Current : SeekFrom::End;
    auto r = io->source->seek(from, offset);
    if (!r) {
        if (!io->error) io->error = std::move(r.error());
        return -1;
    }
    return static_cast<sf_count_t>(std::min<std::uint64_t>(*r, std::numeric_limits<sf_count_t>::max()));
}
sf_count_t decode_io_read(void* ptr, sf_count_t count, void* user) {
    auto* io = static_cast<DecodeIo*>(user);
    // A negative count would turn into a huge size in the cast below.
    if (count <= 0) return 0;
    auto r = io->source->read(std::span<std::uint8_t>(static_cast<std::uint8_t*>(ptr), static_cast<std::size_t>(count)));
    if (!r) {
        if (!io->error) io->error = std::move(r.error());
        // To libsndfile this looks like the end of the data; the stored error is what lets
        // SndfileDecoder::read tell the two apart.
        return 0;
    }
    return static_cast<sf_count_t>(*r);
}
sf_count_t decode_io_write(const void*, sf_count_t, void*) { return 0; }
// A seek of 0 from the current position returns the position without moving it.
sf_count_t decode_io_tell(void* user) { return decode_io_seek(0, SEEK_CUR, user); }

// Joins a ByteSource to a libsndfile handle. The handle keeps a pointer to io_, so the object must
// stay at one address; open therefore builds it on the heap and hands out the pointer.
class SndfileDecoder final : public StreamDecoder {
public:
    ~SndfileDecoder() override {
        // Runs before the members are destroyed, so source_ and io_ still exist while the handle
        // closes. The handle is null when opening failed.
        if (file_) sf_close(file_);
    }

    static Result<std::unique_ptr<SndfileDecoder>> open(std::unique_ptr<ByteSource> source) {
        if (!source) return fail("no source");
        auto d = std::unique_ptr<SndfileDecoder>(new SndfileDecoder());
        d->source_ = std::move(source);
        // Must be set before sf_open_virtual, which already calls back to read the header.
        d->io_.source = d->source_.get();
        SF_VIRTUAL_IO vio{decode_io_length, decode_io_seek, decode_io_read, decode_io_write, decode_io_tell};
        d->file_ = sf_open_virtual(&vio, SFM_READ, &d->info_, &d->io_);
        if (!d->file_) {
            // There is no handle to ask after a failed open, so the null argument fetches the
            // library's global error text.
            Error e(fmt::format("not a sound file ({})", sf_strerror(nullptr)));
            if (d->io_.error) e.context(d->io_.error->to_string());
            return std::unexpected(std::move(e));
        }
        // The format word also carries the sample encoding; the mask leaves the container.
        const int major = d->info_.format & SF_FORMAT_TYPEMASK;
        if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_MPEG)
            return failf("unsupported container 0x{:x}", major);
        if (d->info_.channels < 1 || d->info_.channels > DECODE_MAX_CHANNELS)
            return failf("unsupported channel count {}", d->info_.channels);
        if (d->info_.samplerate < 1 || d->info_.samplerate > DECODE_MAX_RATE)
            return failf("unsupported sample rate {}", d->info_.samplerate);
        d->scratch_.resize(static_cast<std::size_t>(d->info_.channels) * DECODE_BATCH_FRAMES);
        return d;
    }

    [[nodiscard]] std::uint32_t sample_rate() const override { return static_cast<std::uint32_t>(info_.samplerate); }
    [[nodiscard]] std::optional<std::uint64_t> frames() const override {
        // A count of zero or the library's maximum is treated as unknown, so callers must read
        // until 0 rather than rely on this.
        if (info_.frames <= 0 || info_.frames == SF_COUNT_MAX) return std::nullopt;
        return static_cast<std::uint64_t>(info_.frames);
    }

    // Fills `out` in batches that fit the scratch buffer: 3000 frames are asked for as 1024, 1024
    // and 952. It returns fewer when the data runs out.
    Result<std::size_t> read(std::span<Frame> out) override {
        const auto channels = static_cast<std::size_t>(info_.channels);
        std::size_t done = 0;
        while (done < out.size()) {
            const std::size_t want = std::min(DECODE_BATCH_FRAMES, out.size() - done);
            const sf_count_t got = sf_readf_float(file_, scratch_.data(), static_cast<sf_count_t>(want));
            if (got < 0) return fail("decoding failed");
            if (got == 0) {
                // No frames can mean a failed source, a decoder error or the true end, tested in
                // that order. The text is copied, so the stored error stays set and a repeated
                // read here fails again.
                if (io_.error) return std::unexpected(Error(io_.error->to_string()).with_context("reading the sound"));
                const int code = sf_error(file_);
                if (code != SF_ERR_NO_ERROR) return failf("decoding failed ({})", sf_error_number(code));
                break;
            }
            for (sf_count_t i = 0; i < got; ++i) {
                // Samples are interleaved, so the stride is the channel count. With 6 channels,
                // frame 2 starts at sample 12 and takes samples 12 and 13; the other four are
                // dropped.
                const float* f = scratch_.data() + static_cast<std::size_t>(i) * channels;
                out[done + static_cast<std::size_t>(i)] = channels == 1 ? Frame{f[0], f[0]} : Frame{f[0], f[1]};
            }
            done += static_cast<std::size_t>(got);
            // A short batch ends this call with the frames it has; the reason is looked into when
            // a later batch yields none.
            if (static_cast<std::size_t>(got) < want) break;
        }
        return done;
    }

    Result<void> seek(std::uint64_t frame) override {
        // Guards the cast to a signed count, where a larger value would come out negative.
        if (frame > static_cast<std::uint64_t>(std::numeric_limits<sf_count_t>::max())) return fail("seek past the end");
        if (sf_seek(file_, static_cast<sf_count_t>(frame), SEEK_SET) < 0)
            return failf("seek to frame {} failed ({})", frame, sf_strerror(file_));
        return {};
    }

private:
    // Private, so that open is the sole way to get a decoder; read and seek can then use file_
    // without testing it.
    SndfileDecoder() = default;
    std::unique_ptr<ByteSource> source_;
    DecodeIo io_;
    SNDFILE* file_ = nullptr;
    SF_INFO info_{};
    std::vector<float> scratch_;
};

}  // namespace detail

Result<std::unique_ptr<StreamDecoder>> open_decoder(std::unique_ptr<ByteSource> source) {
    auto d = detail::SndfileDecoder::open(std::move(source));
    if (!d) return std::unexpected(std::move(d.error()));
    return std::unique_ptr<StreamDecoder>(std::move(*d));
}

Result<StreamingSoundData> open_stream(std::unique_ptr<ByteSource> source) {
    auto d = open_decoder(std::move(source));
    if (!d) return std::unexpected(std::move(d.error()));
    return StreamingSoundData(std::move(*d));
}

Result<StreamingSoundData> open_stream(std::vector<std::uint8_t> bytes) {
    // The source takes over the bytes, so the stream doesn't depend on the caller's buffer.
    return open_stream(std::make_unique<MemorySource>(std::move(bytes)));
}

Result<StaticSoundData> decode_static(std::span<const std::uint8_t> bytes) {
    auto d = detail::SndfileDecoder::open(std::make_unique<detail::DecodeSpanSource>(bytes));
    if (!d) return std::unexpected(std::move(d.error()));
    const std::uint64_t budget = detail::DECODE_FRAMES_PER_BYTE * bytes.size() + detail::DECODE_FRAMES_SLACK;
    std::vector<Frame> frames;
    // The header's count is only a hint: reserve no more than the usual codecs give for these bytes
    // (PCM and ADPCM at most a few frames a byte); a file that truly holds more grows the vector.
    if (auto n = (*d)->frames())
        frames.reserve(static_cast<std::size_t>(std::min({*n, budget, detail::DECODE_RESERVE_PER_BYTE * bytes.size()})));
    std::vector<Frame> batch(detail::DECODE_BATCH_FRAMES);
    for (;;) {
        auto got = (*d)->read(batch);
        if (!got) return std::unexpected(std::move(got.error()));
        // The batch isn't empty, so 0 can only mean the end. A sound without frames is returned as
        // an empty one, not as an error.
        if (*got == 0) break;
        // Tested before the insert, so the vector doesn't grow past the budget whatever the header
        // claimed.
        if (frames.size() + *got > budget) return failf("the sound decodes to more than {} frames", budget);
        frames.insert(frames.end(), batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(*got));
    }
    StaticSoundData sound;
    sound.sample_rate = (*d)->sample_rate();
    sound.frames = std::make_shared<const std::vector<Frame>>(std::move(frames));
    return sound;
}

}  // namespace engine::audio
