// Sounds the engine plays: static sounds (decoded PCM shared between plays), streaming sounds
// (decoded while they play on the engine's own thread) and the handle through which the main thread
// steers and watches a playing sound.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/audio/frame.hpp"

namespace engine::audio {

namespace detail {
struct Core;
}
class StreamDecoder;

// The part of a sound that loops, in seconds from its start; no end means the sound's end.
struct LoopRegion {
    double start = 0.0;
    std::optional<double> end;
    bool operator==(const LoopRegion&) const = default;
};

// How a sound starts; the handle changes volume, rate and panning later.
struct SoundSettings {
    double start_position = 0.0;  // seconds
    std::optional<LoopRegion> loop_region;
    float volume_db = 0.0f;
    double playback_rate = 1.0;  // 2 plays twice as fast and an octave higher
    float panning = 0.0f;        // −1 hard left, 0 centre, +1 hard right
    std::optional<Tween> fade_in;
};

// Decoded PCM at its own sample rate; the frames are shared by every play of it.
struct StaticSoundData {
    std::uint32_t sample_rate = 0;
    std::shared_ptr<const std::vector<Frame>> frames;
    SoundSettings settings;

    [[nodiscard]] std::span<const Frame> samples() const {
        return frames ? std::span<const Frame>(*frames) : std::span<const Frame>();
    }
    [[nodiscard]] double duration() const {
        return sample_rate == 0 ? 0.0 : static_cast<double>(samples().size()) / sample_rate;
    }
};

// An opened stream ready to play once (see decode.hpp for opening one).
struct StreamingSoundData {
    std::unique_ptr<StreamDecoder> decoder;
    SoundSettings settings;

    StreamingSoundData();
    StreamingSoundData(std::unique_ptr<StreamDecoder> d, SoundSettings s = {});
    ~StreamingSoundData();
    StreamingSoundData(StreamingSoundData&&) noexcept;
    StreamingSoundData& operator=(StreamingSoundData&&) noexcept;
};

enum class PlaybackState : std::uint8_t { Playing, Pausing, Paused, Resuming, Stopping, Stopped };

// A playing sound, as the main thread sees it. Copies steer the same sound; dropping every copy
// leaves the sound playing. Once the sound has ended (or its slot went to another sound) the handle
// reads Stopped and its commands do nothing.
class SoundHandle {
public:
    SoundHandle() = default;
    SoundHandle(std::shared_ptr<detail::Core> core, std::uint32_t slot, std::uint32_t generation);

    [[nodiscard]] PlaybackState state() const;
    // Seconds into the sound (where the renderer last read it).
    [[nodiscard]] double position() const;

    void set_volume(float db, Tween tween = {});
    void set_playback_rate(double rate, Tween tween = {});
    void set_panning(float panning, Tween tween = {});
    // Fade out to a pause; resume fades back in. A tween of 0 acts at once.
    void pause(Tween tween = {});
    void resume(Tween tween = {});
    // Fade out, then stop for good.
    void stop(Tween tween = {});

    // Whether both steer the same play of a sound.
    bool operator==(const SoundHandle&) const = default;

private:
    std::shared_ptr<detail::Core> core_;
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

using StreamHandle = SoundHandle;

}  // namespace engine::audio
