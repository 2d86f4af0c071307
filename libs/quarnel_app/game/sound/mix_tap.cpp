/*
 * Records the stereo mix into a WAV file across two threads. Installing a tap opens the file,
 * makes a ring, starts the writer on the consumer end and then adds an effect holding the producer
 * end, so the render side never touches the file. The writer drains the ring, appends the samples,
 * brings the header up to date and sleeps. It ends when the producer is gone, the size limit is
 * passed or a write fails; the file is then closed and the future becomes ready.
 */
#include "quarnel_app/game/sound/mix_tap.hpp"

#include <pthread.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/fatal.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/session/switches.hpp"

namespace quarnel_app::sound::mix_tap {

namespace {

// Low byte first, as WAV requires, whatever the byte order of the host: 0x1234 is stored as 34 12.
void put_u16(std::byte* at, std::uint16_t v) {
    at[0] = std::byte(v & 0xFF);
    at[1] = std::byte(v >> 8);
}
void put_u32(std::byte* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = std::byte((v >> (8 * i)) & 0xFF);
}
// The array type accepts only four-character literals; their terminating zero is not copied.
void put_tag(std::byte* at, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) at[i] = std::byte(tag[i]);
}

// The writer's side of one tap: the ring's consumer end, the open file and what it has written.
struct Writer {
    engine::SpscConsumer<float> ring;
    std::FILE* file;
    std::uint32_t sample_rate;
    TapOptions options;
    std::promise<void> finished;

    Writer(engine::SpscConsumer<float> r, std::FILE* f, std::uint32_t rate, TapOptions opts)
        : ring(std::move(r)), file(f), sample_rate(rate), options(std::move(opts)) {}
    // Not copyable, because two writers would close the same file. The writer thread sets `file`
    // to null after closing it, so the destructor does not close it again.
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() {
        if (file) std::fclose(file);
    }

    // Writes at the current file position, so the caller must be at the start of the file.
    bool write_header(std::uint64_t data_bytes) {
        const auto header = wav_header(sample_rate, static_cast<std::uint32_t>(data_bytes));
        return std::fwrite(header.data(), 1, header.size(), file) == header.size() && std::fflush(file) == 0;
    }

    double seconds(std::uint64_t samples) const {
        return sample_rate == 0 ? 0.0 : static_cast<double>(samples) / 2.0 / sample_rate;
    }

    void run() {
        if (!write_header(0)) {
            engine::log::warn("mix tap: header write failed: {}", std::strerror(errno));
            return;
        }
        // Rounded down to whole stereo frames of 8 bytes and 2 samples: a limit of 100 bytes gives
        // 12 frames, or 24 samples.
        const std::uint64_t limit_samples = std::min(options.data_limit, WAV_DATA_LIMIT) / 8 * 2;
        std::uint64_t samples = 0;
        std::vector<std::byte> bytes;
        bytes.reserve(64 * 1024);
        std::array<float, 4096> scratch{};
        for (;;) {
            // Asked before draining: if the producer is gone by now, the drain below gets the last
            // of its samples. Asked afterwards, samples pushed between the drain and the question
            // would be lost.
            const bool gone = ring.is_abandoned();
            bytes.clear();
            std::uint64_t taken = 0;
            while (const std::size_t n = ring.pop_into(scratch)) {
                const std::size_t at = bytes.size();
                bytes.resize(at + n * 4);
                for (std::size_t i = 0; i < n; ++i) put_u32(bytes.data() + at + i * 4, std::bit_cast<std::uint32_t>(scratch[i]));
                taken += n;
            }
            // The header's sizes are 32-bit: the recording ends, still valid, before they would wrap.
            const bool full = samples + taken > limit_samples;
            // `samples` never exceeds the limit, so this cannot wrap. With a limit of 24, 20
            // written and 10 taken, 4 are kept.
            if (full) taken = limit_samples - samples;
            if (taken > 0) {
                if (std::fwrite(bytes.data(), 1, taken * 4, file) != taken * 4 || std::fflush(file) != 0) {
                    engine::log::warn("mix tap: write failed: {}", std::strerror(errno));
                    return;
                }
                samples += taken;
                // The header is updated after the data is written, so it does not claim samples
                // that are not there yet. The seek back to the end matters: without it the next
                // batch would overwrite the recording from just behind the header.
                if (std::fseek(file, 0, SEEK_SET) == 0) {
                    (void)write_header(samples * 4);
                    (void)std::fseek(file, 0, SEEK_END);
                }
            }
            if (full) {
                engine::log::warn("mix tap: the WAV file is full after {:.1f}s of mix — recording ended", seconds(samples));
                return;
            }
            if (gone) {
                engine::log::info("mix tap: closed — {:.1f}s of mix recorded", seconds(samples));
                return;
            }
            std::this_thread::sleep_for(options.wake);
        }
    }
};

}  // namespace

std::array<std::byte, WAV_HEADER_BYTES> wav_header(std::uint32_t sample_rate, std::uint32_t data_bytes) {
    std::array<std::byte, WAV_HEADER_BYTES> h{};
    put_tag(h.data(), "RIFF");
    // The RIFF size leaves out the first 8 bytes of the file: 44 - 8 = 36, plus the data.
    put_u32(h.data() + 4, 36 + data_bytes);
    put_tag(h.data() + 8, "WAVE");
    put_tag(h.data() + 12, "fmt ");
    put_u32(h.data() + 16, 16);
    // Format 3 is IEEE float. Two channels of 32 bits make 8 bytes a frame, so 48000 Hz gives
    // 384000 bytes a second.
    put_u16(h.data() + 20, 3);
    put_u16(h.data() + 22, 2);
    put_u32(h.data() + 24, sample_rate);
    put_u32(h.data() + 28, sample_rate * 8);
    put_u16(h.data() + 32, 8);
    put_u16(h.data() + 34, 32);
    put_tag(h.data() + 36, "data");
    put_u32(h.data() + 40, data_bytes);
    return h;
}

engine::Result<void> start_thread(std::string_view name, std::function<void()> body) {
    try {
        // Linux limits thread names to 15 characters and refuses longer ones, which would leave
        // the thread without its name.
        std::thread thread([name = std::string(name.substr(0, 15)), body = std::move(body)] {
            pthread_setname_np(pthread_self(), name.c_str());
            body();
        });
        thread.detach();
        return {};
    } catch (const std::system_error& e) {
        return engine::fail(e.what());
    }
}

// With 7 free slots and a block of 128 frames, 3 frames are kept and 125 dropped, yet the counter
// grows by 128: it follows the mix, not the file.
void Tap::process(std::span<engine::audio::Frame> frames, double /*dt*/) {
    // Room only grows while the block is pushed, so the frames that fit now are the frames kept;
    // the rest are dropped whole, and left and right never swap.
    const std::size_t fit = std::min(frames.size(), ring_.slots() / 2);
    for (std::size_t i = 0; i < fit; ++i) {
        ring_.push(frames[i].left);
        ring_.push(frames[i].right);
    }
    frames_seen_->fetch_add(frames.size(), std::memory_order_relaxed);
}

std::optional<Installed> install_at(engine::audio::MainTrackBuilder& track, const std::filesystem::path& path,
                                    std::uint32_t sample_rate, const TapOptions& options) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        engine::log::warn("mix tap: cannot create {}: {}", path.string(), std::strerror(errno));
        return std::nullopt;
    }
    // 16 samples per unit of rate is 8 seconds of stereo, so the writer can fall that far behind
    // before frames are dropped.
    auto [producer, consumer] = engine::spsc_ring<float>(std::size_t{16} * sample_rate);
    // Shared because std::function needs a copyable callable and a Writer cannot be copied.
    auto writer = std::make_shared<Writer>(std::move(consumer), file, sample_rate, options);
    // Taken before the thread starts, since the thread moves the promise out of the writer.
    std::shared_future<void> finished = writer->finished.get_future().share();
    auto started = options.start("mix-tap", [writer] {
        writer->run();
        // Close the file and release the ring before saying so.
        std::promise<void> done = std::move(writer->finished);
        std::fclose(std::exchange(writer->file, nullptr));
        writer->ring = engine::spsc_ring<float>(1).second;
        done.set_value();
    });
    if (!started) engine::fatal("spawn mix-tap writer: " + started.error().to_string());
    engine::log::info("mix tap: recording to {}", path.string());
    auto frames_seen = std::make_shared<std::atomic<std::uint64_t>>(0);
    track.add_effect(std::make_unique<Tap>(std::move(producer), frames_seen));
    return Installed{std::move(frames_seen), std::move(finished)};
}

engine::audio::MainTrackBuilder& install(engine::audio::MainTrackBuilder& track, std::optional<std::uint32_t> sample_rate) {
    // A path is bytes: any value names the file, readable as text or not.
    const std::optional<std::string> path = quarnel_app::switches::mix_tap.raw();
    if (!path) return track;
    if (!sample_rate) {
        engine::log::warn("mix tap: device sample rate unknown — not recording");
        return track;
    }
    (void)install_at(track, *path, *sample_rate);
    return track;
}

}  // namespace quarnel_app::sound::mix_tap
