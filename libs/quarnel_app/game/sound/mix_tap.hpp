// Mix taps: a recording of the stereo mix at one point of the main track into a 32-bit float WAV
// file. The tap is an effect on the render thread that only pushes into a lock-free ring; a
// "mix-tap" writer thread drains the ring four times a second, appends to the file and rewrites the
// header after every write, so the file is a valid WAV at any moment.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/audio/effect.hpp"
#include "engine/audio/track.hpp"
#include "engine/core/error.hpp"
#include "engine/core/spsc_ring.hpp"

namespace quarnel_app::sound::mix_tap {

// Frames the tap has processed (dropped ones included): the time base of the probe's stamps.
using FramesSeen = std::shared_ptr<std::atomic<std::uint64_t>>;

inline constexpr std::size_t WAV_HEADER_BYTES = 44;
// The largest data chunk whose sizes still fit the header's 32-bit fields (36 + data), in whole
// stereo float frames: about 3.1 hours at 48 kHz.
inline constexpr std::uint64_t WAV_DATA_LIMIT = (0xFFFFFFFFull - 36) / 8 * 8;

// The 44-byte header of a stereo IEEE-float WAV file holding `data_bytes` of samples.
[[nodiscard]] std::array<std::byte, WAV_HEADER_BYTES> wav_header(std::uint32_t sample_rate, std::uint32_t data_bytes);

// Starts a thread running `body`, or says why it could not.
using ThreadStarter = std::function<engine::Result<void>(std::string_view name, std::function<void()> body)>;
// A detached thread carrying `name`.
[[nodiscard]] engine::Result<void> start_thread(std::string_view name, std::function<void()> body);

// What a tap can be given beyond its file: the writer's pace, the size it stops at and how its
// thread starts (tests shorten the first two and make the last fail).
struct TapOptions {
    std::chrono::milliseconds wake = std::chrono::milliseconds(250);
    std::uint64_t data_limit = WAV_DATA_LIMIT;
    ThreadStarter start = start_thread;
};

// The effect: pushes every frame it can into the ring, whole frames only, and counts frames.
class Tap final : public engine::audio::Effect {
public:
    Tap(engine::SpscProducer<float> ring, FramesSeen frames_seen)
        : ring_(std::move(ring)), frames_seen_(std::move(frames_seen)) {}
    void process(std::span<engine::audio::Frame> frames, double dt) override;

private:
    engine::SpscProducer<float> ring_;
    FramesSeen frames_seen_;
};

// A tap that was put on the track: its frame counter, and a future that is ready once its writer
// has written what the tap left behind and closed the file.
struct Installed {
    FramesSeen frames_seen;
    std::shared_future<void> finished;
};

// Creates the file, starts its writer and adds a tap at the current end of the chain. Nothing is
// added when the file cannot be created (a warning); a writer thread that cannot start is fatal.
std::optional<Installed> install_at(engine::audio::MainTrackBuilder& track, const std::filesystem::path& path,
                                    std::uint32_t sample_rate, const TapOptions& options = {});

// The tap of QUARNEL_MIX_TAP: into the file it names when the sample rate is known, a warning when
// it is not, nothing when the variable is unset.
engine::audio::MainTrackBuilder& install(engine::audio::MainTrackBuilder& track, std::optional<std::uint32_t> sample_rate);

}  // namespace quarnel_app::sound::mix_tap
