// Decoding files written here with libsndfile into memory (WAV PCM, IMA and MS ADPCM, MP3), whole and
// as streams played through the engine, and the refusal of malformed bytes.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>

#include <sndfile.h>

#include "engine/audio/audio.hpp"
#include "engine/audio/offline_backend.hpp"

namespace engine::audio {
namespace {

// A file libsndfile writes into memory.
struct MemoryFile {
    std::vector<std::uint8_t> bytes;
    sf_count_t position = 0;
};
sf_count_t mem_length(void* u) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(u)->bytes.size()); }
// A target before the start is refused and leaves the position alone. One past the end is
// accepted; a later write there grows the file, with zeros in the gap.
sf_count_t mem_seek(sf_count_t offset, int whence, void* u) {
    auto* m = static_cast<MemoryFile*>(u);
    const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->position : static_cast<sf_count_t>(m->bytes.size());
    if (base + offset < 0) return -1;
    m->position = base + offset;
    return m->position;
}
sf_count_t mem_read(void* ptr, sf_count_t count, void* u) {
    auto* m = static_cast<MemoryFile*>(u);
    const auto size = static_cast<sf_count_t>(m->bytes.size());
    // With 10 bytes and the position at 8, a request for 4 yields 2. Past the end the difference
    // is negative and the result is held at 0.
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - m->position));
    std::memcpy(ptr, m->bytes.data() + m->position, static_cast<std::size_t>(n));
    m->position += n;
    return n;
}
sf_count_t mem_write(const void* ptr, sf_count_t count, void* u) {
    auto* m = static_cast<MemoryFile*>(u);
    const auto end = static_cast<std::size_t>(m->position + count);
    // Grows the file only when the write runs past its end, so going back to rewrite a header
    // keeps the data behind it. The resize comes before the copy because it can move the bytes.
    if (m->bytes.size() < end) m->bytes.resize(end);
    std::memcpy(m->bytes.data() + m->position, ptr, static_cast<std::size_t>(count));
    m->position += count;
    return count;
}
sf_count_t mem_tell(void* u) { return static_cast<MemoryFile*>(u)->position; }

// A 440 Hz sine at half scale, interleaved when stereo.
std::vector<float> sine(std::size_t frames, int channels, int rate) {
    // The right channel peaks at 0.25 against 0.5 on the left, so a decoder that swapped the
    // channels would fail the comparison.
    std::vector<float> v(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            v[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 440.0f * static_cast<float>(i) / static_cast<float>(rate)) *
                (c == 0 ? 1.0f : 0.5f);
    return v;
}

// The file's bytes, or none when this libsndfile cannot write the format.
std::optional<std::vector<std::uint8_t>> write_sound(int format, int rate, int channels, const std::vector<float>& samples) {
    MemoryFile file;
    // The callbacks must stand in the order of the struct's fields: length, seek, read, write,
    // tell. They reach the file through the last argument of sf_open_virtual, so it has to outlive
    // the handle.
    SF_VIRTUAL_IO vio{mem_length, mem_seek, mem_read, mem_write, mem_tell};
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open_virtual(&vio, SFM_WRITE, &info, &file);
    if (!f) return std::nullopt;
    // sf_writef_float counts frames, not single samples: 22,050 stereo samples are 11,025 frames.
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    const sf_count_t written = sf_writef_float(f, samples.data(), frames);
    // Closing flushes what is still buffered and completes the header, so the bytes are complete
    // only after this call. It also comes before the check below, so that a short write does not
    // leak the handle.
    sf_close(f);
    if (written != frames) return std::nullopt;
    // A member of a local is not moved on return by itself; without std::move the bytes would be
    // copied.
    return std::move(file.bytes);
}

// The root mean square, used as loudness where samples cannot be compared one by one. A sine of
// peak 0.5 gives 0.5 / √2, about 0.354. An empty span gives 0 instead of a division by zero.
float rms(std::span<const float> v) {
    double sum = 0.0;
    for (const float s : v) sum += static_cast<double>(s) * s;
    return v.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(v.size())));
}

// One codec under test and how closely its output must follow the source.
struct Format {
    const char* name;
    int format;
    int channels;
    float tolerance;  // per sample; negative: compare loudness only (the codec shifts the signal)
    std::size_t warmup;  // frames the codec needs before it follows the signal
};
// A 16-bit step is 1/32768, about 0.00003, so the PCM tolerance allows roughly three steps of
// rounding. The ADPCM codecs are lossy and get 0.05.
const Format FORMATS[] = {
    {"WAV PCM 16 stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 1e-4f, 0},
    {"WAV PCM 16 mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 1e-4f, 0},
    {"WAV IMA ADPCM", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 0.05f, 128},
    {"WAV MS ADPCM", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2, 0.05f, 128},
    {"MP3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, -1.0f, 0},
};
constexpr int FILE_RATE = 22050;
// Half a second, which holds exactly 220 periods of the sine, so the loudness of the whole file is
// not skewed by a partial one.
constexpr std::size_t FILE_FRAMES = 11025;

// The left and right halves of the source at a frame: mono files carry the left side on both.
Frame source_frame(const std::vector<float>& src, int channels, std::size_t i) {
    return channels == 1 ? Frame{src[i], src[i]} : Frame{src[2 * i], src[2 * i + 1]};
}

// Encodes the sine in each format, decodes it in one go and compares it with the source: sample by
// sample where the codec keeps the timing, by loudness where it does not.
TEST(AudioDecode, WholeFilesOfEveryCodec) {
    for (const Format& f : FORMATS) {
        const auto src = sine(FILE_FRAMES, f.channels, FILE_RATE);
        auto bytes = write_sound(f.format, FILE_RATE, f.channels, src);
        // A format that cannot be written fails the test, but the loop goes on so that the other
        // codecs are still checked.
        if (!bytes) {
            ADD_FAILURE() << f.name << ": libsndfile here cannot write it";
            continue;
        }
        auto sound = decode_static(*bytes);
        ASSERT_TRUE(sound) << f.name << ": " << sound.error().to_string();
        EXPECT_EQ(sound->sample_rate, static_cast<std::uint32_t>(FILE_RATE)) << f.name;
        const auto frames = sound->samples();
        if (f.tolerance >= 0.0f) {
            // ADPCM pads its last block with silence.
            ASSERT_GE(frames.size(), FILE_FRAMES) << f.name;
            // The upper bound allows for the padding and still catches a decoder that runs on past
            // the data.
            ASSERT_LE(frames.size(), FILE_FRAMES + 2048) << f.name;
            for (std::size_t i = f.warmup; i < FILE_FRAMES; ++i) {
                const Frame want = source_frame(src, f.channels, i);
                ASSERT_NEAR(frames[i].left, want.left, f.tolerance) << f.name << " @" << i;
                ASSERT_NEAR(frames[i].right, want.right, f.tolerance) << f.name << " @" << i;
            }
        } else {
            // The codec may add or drop frames at the ends, so the count only has to lie between
            // half and twice the source.
            ASSERT_GT(frames.size(), FILE_FRAMES / 2) << f.name;
            ASSERT_LT(frames.size(), FILE_FRAMES * 2) << f.name;
            std::vector<float> left;
            for (const Frame& fr : frames) left.push_back(fr.left);
            // The left side is enough, as the one format that comes here is mono.
            EXPECT_NEAR(rms(left), 0.5f / std::numbers::sqrt2_v<float>, 0.05f) << f.name;
        }
    }
}

// Both ways in, whole decoding and opening a stream, must return an error for each of these
// inputs.
TEST(AudioDecode, MalformedBytesAreRefused) {
    auto wav = write_sound(SF_FORMAT_WAV | SF_FORMAT_PCM_16, FILE_RATE, 1, sine(1000, 1, FILE_RATE));
    auto aiff = write_sound(SF_FORMAT_AIFF | SF_FORMAT_PCM_16, FILE_RATE, 1, sine(1000, 1, FILE_RATE));
    // Both files are dereferenced below, so the test cannot go on without them.
    ASSERT_TRUE(wav && aiff);
    std::vector<std::uint8_t> noise(4096);
    // Computed from the index, so the noise is the same on each run and a failure can be repeated.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    std::vector<std::uint8_t> bad_rate = *wav;
    // Offset 24 is 12 bytes of RIFF header, 8 of chunk header, 2 of format tag and 2 of channel
    // count, given that the fmt chunk comes first.
    std::memset(bad_rate.data() + 24, 0, 4);  // the fmt chunk's sample rate
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // The header cut to 20 bytes ends right after the fmt chunk's own header, before the first
    // format field.
    const Case cases[] = {
        {"empty", {}},
        {"a RIFF tag and nothing more", {'R', 'I', 'F', 'F'}},
        {"the header cut short", std::vector<std::uint8_t>(wav->begin(), wav->begin() + 20)},
        {"noise", noise},
        {"a sample rate of 0", bad_rate},
        {"another container", *aiff},
    };
    // EXPECT rather than ASSERT, so one accepted input does not hide the results of the rest.
    for (const Case& c : cases) {
        EXPECT_FALSE(decode_static(c.bytes)) << c.name;
        EXPECT_FALSE(open_stream(c.bytes)) << c.name;
    }
}

// Refusing such a file and decoding what is there are both accepted. What must not happen is a
// sound longer than the bytes can hold.
TEST(AudioDecode, LyingLengthsStayWithinTheBytes) {
    auto wav = write_sound(SF_FORMAT_WAV | SF_FORMAT_PCM_16, FILE_RATE, 1, sine(1000, 1, FILE_RATE));
    ASSERT_TRUE(wav);
    // The RIFF and data sizes claim gigabytes; the file holds 1000 frames.
    std::vector<std::uint8_t> lying = *wav;
    // In a plain 44-byte header the RIFF size stands at offset 4 and the data size at 40. Each
    // becomes 0x7f7f7f7f, about 2.1 billion bytes.
    for (std::size_t at : {std::size_t{4}, std::size_t{40}}) std::memset(lying.data() + at, 0x7f, 4);
    auto sound = decode_static(lying);
    if (sound) {
        EXPECT_LE(sound->samples().size(), 1000u);
    }
    std::vector<std::uint8_t> cut(lying.begin(), lying.begin() + 600);
    auto short_sound = decode_static(cut);
    if (short_sound) {
        // Of the 600 bytes, 556 follow a 44-byte header, which makes 278 frames of 2 bytes. The
        // bound of 300 is what 600 bytes could hold with no header at all.
        EXPECT_LE(short_sound->samples().size(), 300u);
    }
}

// Works on 10 bytes. The order matters from the first successful seek on, as each later step
// starts where the one before it left the position.
TEST(AudioDecode, MemorySourceRefusesImpossibleSeeks) {
    MemorySource source(std::vector<std::uint8_t>(10, 7));
    EXPECT_FALSE(source.seek(SeekFrom::Current, -1));
    EXPECT_FALSE(source.seek(SeekFrom::End, -11));
    // The two extreme offsets check the arithmetic as well as the range: adding the largest offset
    // to the length of 10 would overflow a signed 64-bit sum.
    EXPECT_FALSE(source.seek(SeekFrom::Start, std::numeric_limits<std::int64_t>::min()));
    EXPECT_FALSE(source.seek(SeekFrom::End, std::numeric_limits<std::int64_t>::max()));
    // 10 − 4 is 6, so the read that follows gets 4 of the 8 bytes it asks for and ends at 10.
    EXPECT_EQ(source.seek(SeekFrom::End, -4).value(), 6u);
    std::uint8_t buf[8];
    EXPECT_EQ(source.read(buf).value(), 4u);
    // Seeking past the end is allowed, 10 + 100 being 110; the read from there succeeds with 0
    // bytes.
    EXPECT_EQ(source.seek(SeekFrom::Current, 100).value(), 110u);
    EXPECT_EQ(source.read(buf).value(), 0u);
}

// An engine without a sound device: the test pulls frames through out, while manager owns the
// backend that renders them.
struct StreamRig {
    std::shared_ptr<OfflineOutput> out;
    AudioManager manager;
};

StreamRig make_stream_rig(std::uint32_t rate) {
    auto backend = std::make_unique<OfflineBackend>(rate);
    // The output has to be fetched first, because the next line gives the backend away.
    auto out = backend->output();
    auto manager = AudioManager::create({}, std::move(backend));
    // The ASSERT macros need a function that returns void; an exception is reported by GoogleTest
    // as a failure of the running test.
    if (!manager) throw std::runtime_error(manager.error().to_string());
    return StreamRig{out, std::move(*manager)};
}

// Renders a playing stream to its end. Frames rendered before the decoding thread delivered the
// first chunk are silence with the position standing still; they are left out, and each later block
// gives the thread time first, so that no block is rendered while the decoder is behind.
// Renders until the stream has stopped or `limit` frames are out. A frame rendered before the
// decoder's first chunk is silence at a standing position: the wait keeps only the frame that moved
// the stream off `start` (its start position, in seconds) and off the 0 it reads before it starts.
std::vector<Frame> render_stream(StreamRig& rig, const StreamHandle& handle, std::size_t limit, double start = 0.0) {
    std::vector<Frame> all;
    // Positions are compared within half a frame, so rounding in the seconds does not count as
    // movement.
    const auto standing = [&] {
        const double at = handle.position();
        return at == 0.0 || std::abs(at - start) < 0.5 / FILE_RATE;
    };
    // Gives up after 2000 tries, at least two seconds, so a stream that never starts cannot hang
    // the test. Each try replaces the previous frame instead of adding to it, which is how the
    // silence is dropped.
    for (int tries = 0; tries < 2000 && standing(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        all = rig.out->render(1);
    }
    // Whole blocks are appended, so the result can exceed limit by up to 1023 frames, and the
    // block in which the stream ends can carry silence after it.
    while (all.size() < limit && handle.state() != PlaybackState::Stopped) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto block = rig.out->render(1024);
        all.insert(all.end(), block.begin(), block.end());
    }
    return all;
}

// The same formats as in the whole-file test, this time through the decoding thread, the ring and
// the renderer.
TEST(AudioStream, StreamsPlayWhatTheFileHolds) {
    for (const Format& f : FORMATS) {
        const auto src = sine(FILE_FRAMES, f.channels, FILE_RATE);
        auto bytes = write_sound(f.format, FILE_RATE, f.channels, src);
        ASSERT_TRUE(bytes) << f.name;
        // The engine runs at the file's rate, so one output frame stands for one source frame and
        // the two can be compared by index.
        StreamRig rig = make_stream_rig(FILE_RATE);
        auto stream = open_stream(*bytes);
        ASSERT_TRUE(stream) << f.name;
        auto handle = rig.manager.play(std::move(*stream));
        ASSERT_TRUE(handle) << f.name;
        // Four times the file's length is a backstop: a stream that failed to end would leave the
        // loop by the limit and fail the next check.
        const auto out = render_stream(rig, *handle, FILE_FRAMES * 4);
        EXPECT_EQ(handle->state(), PlaybackState::Stopped) << f.name;
        // Also guards the loudness check below, since taking the first half of a shorter span
        // would be undefined.
        ASSERT_GE(out.size(), FILE_FRAMES / 2) << f.name;
        if (f.tolerance < 0.0f) {
            // The codec's delay shifts the frames: compare the loudness of the heard part.
            std::vector<float> left;
            for (const Frame& fr : out) left.push_back(fr.left);
            // Only the first half is measured, because silence rendered after the end would pull
            // the value down.
            EXPECT_NEAR(rms(std::span<const float>(left).first(FILE_FRAMES / 2)), 0.5f / std::numbers::sqrt2_v<float>, 0.05f);
            continue;
        }
        ASSERT_GE(out.size(), FILE_FRAMES) << f.name;
        for (std::size_t i = f.warmup; i < FILE_FRAMES; ++i) {
            const Frame want = source_frame(src, f.channels, i);
            ASSERT_NEAR(out[i].left, want.left, f.tolerance) << f.name << " @" << i;
            ASSERT_NEAR(out[i].right, want.right, f.tolerance) << f.name << " @" << i;
        }
        // A stream that ran to its end must give back its place on the main track and leave no
        // error behind.
        EXPECT_EQ(rig.manager.main_sounds_in_use(), 0u) << f.name;
        EXPECT_TRUE(rig.manager.drain_stream_errors().empty()) << f.name;
    }
}

// Starts at frame 1000 and loops over 2000 to 3000. The output should hold source frames 1000 to
// 2999, then 2000 to 2999 again and again.
TEST(AudioStream, StartPositionAndLoopRegion) {
    const auto src = sine(FILE_FRAMES, 1, FILE_RATE);
    auto bytes = write_sound(SF_FORMAT_WAV | SF_FORMAT_PCM_16, FILE_RATE, 1, src);
    ASSERT_TRUE(bytes);
    StreamRig rig = make_stream_rig(FILE_RATE);
    auto stream = open_stream(*bytes);
    ASSERT_TRUE(stream);
    stream->settings.start_position = 1000.0 / FILE_RATE;
    stream->settings.loop_region = LoopRegion{2000.0 / FILE_RATE, 3000.0 / FILE_RATE};
    auto handle = rig.manager.play(std::move(*stream));
    // The start position is passed along so that render_stream can tell the stream waiting there
    // from one that has moved.
    const auto out = render_stream(rig, *handle, 6000, 1000.0 / FILE_RATE);
    ASSERT_GE(out.size(), 6000u);
    for (std::size_t i = 0; i < 2000; ++i) ASSERT_NEAR(out[i].left, src[1000 + i], 1e-4f) << i;  // 1000..2999
    for (std::size_t i = 0; i < 1000; ++i) ASSERT_NEAR(out[2000 + i].left, src[2000 + i], 1e-4f) << i;  // wrapped
    // A looping stream does not end by itself: render_stream returned because of its limit, and
    // the position must lie inside the region.
    EXPECT_EQ(handle->state(), PlaybackState::Playing);
    EXPECT_GE(handle->position(), 2000.0 / FILE_RATE);
    EXPECT_LE(handle->position(), 3000.0 / FILE_RATE);
    // The stop takes effect when the engine next renders, hence the single frame before the place
    // is checked.
    handle->stop(Tween::immediate());
    (void)rig.out->render(1);
    EXPECT_EQ(rig.manager.main_sounds_in_use(), 0u);
}

// A source that breaks after some bytes, as an archive read can.
class BreakingSource final : public ByteSource {
public:
    BreakingSource(std::vector<std::uint8_t> bytes, std::size_t good) : inner_(std::move(bytes)), good_(good) {}
    Result<std::size_t> read(std::span<std::uint8_t> out) override {
        // The count covers all bytes handed out, not the position, so seeking back does not make
        // the source readable again.
        if (read_ >= good_) return fail("sector checksum mismatch");
        // The read is cut to what is left, so the failure comes at exactly good_ bytes, whatever
        // sizes the decoder asks for.
        auto n = inner_.read(out.first(std::min(out.size(), good_ - read_)));
        if (n) read_ += *n;
        return n;
    }
    // Seeking and length still answer for the whole data, so the file looks complete until a read
    // fails.
    Result<std::uint64_t> seek(SeekFrom from, std::int64_t offset) override { return inner_.seek(from, offset); }
    [[nodiscard]] std::uint64_t length() const override { return inner_.length(); }

private:
    MemorySource inner_;
    std::size_t good_;
    std::size_t read_ = 0;
};

// The header is readable, so opening succeeds and the failure comes while the stream plays. It
// must then stop, free its place and report one error.
TEST(AudioStream, ADecodeFailureStopsTheStreamAndReachesTheErrorQueue) {
    auto bytes = write_sound(SF_FORMAT_WAV | SF_FORMAT_PCM_16, FILE_RATE, 1, sine(FILE_FRAMES, 1, FILE_RATE));
    ASSERT_TRUE(bytes);
    StreamRig rig = make_stream_rig(FILE_RATE);
    // 8000 bytes less a 44-byte header leave at most 3978 of the 11,025 frames, which is why fewer
    // frames than the file holds must come out.
    auto stream = open_stream(std::make_unique<BreakingSource>(*bytes, 8000));
    ASSERT_TRUE(stream);
    auto handle = rig.manager.play(std::move(*stream));
    const auto out = render_stream(rig, *handle, FILE_FRAMES * 4);
    EXPECT_EQ(handle->state(), PlaybackState::Stopped);
    EXPECT_LT(out.size(), FILE_FRAMES);
    const auto errors = rig.manager.drain_stream_errors();
    ASSERT_EQ(errors.size(), 1u);
    // The worker adds its own context to the error, so the test looks for the source's message
    // inside the text instead of comparing the whole.
    EXPECT_NE(errors[0].error.to_string().find("sector checksum mismatch"), std::string::npos) << errors[0].error.to_string();
    // Draining hands the errors over, so a second call finds none.
    EXPECT_TRUE(rig.manager.drain_stream_errors().empty());
    EXPECT_EQ(rig.manager.main_sounds_in_use(), 0u);
}

// Static sounds and streams share one limit: with one place left a stream still fits, and the next
// one is refused.
TEST(AudioStream, StreamsCountAgainstTheMainTrack) {
    auto bytes = write_sound(SF_FORMAT_WAV | SF_FORMAT_PCM_16, FILE_RATE, 1, sine(FILE_FRAMES, 1, FILE_RATE));
    ASSERT_TRUE(bytes);
    StreamRig rig = make_stream_rig(FILE_RATE);
    StaticSoundData tone;
    tone.sample_rate = FILE_RATE;
    // Silent frames will do, since the test renders nothing and checks only whether play accepts
    // the sound.
    tone.frames = std::make_shared<const std::vector<Frame>>(FILE_FRAMES, Frame{});
    // Stops one short of the capacity: 127 tones when it is 128, leaving the last place to the
    // stream.
    for (std::size_t i = 0; i + 1 < MAIN_SOUND_CAPACITY; ++i) ASSERT_TRUE(rig.manager.play(tone));
    auto stream = open_stream(*bytes);
    ASSERT_TRUE(rig.manager.play(std::move(*stream)));
    auto refused = rig.manager.play(std::move(*open_stream(*bytes)));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().to_string(), "the main track holds its 128 sounds");
}

}  // namespace
}  // namespace engine::audio
