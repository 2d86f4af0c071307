// The audio engine instance: created over the program's backend, it owns the tracks, hands the
// renderer to the backend, and takes the main thread's plays and commands. All of its operations run
// on the main thread and never wait for the render thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/backend.hpp"
#include "engine/audio/sound.hpp"
#include "engine/audio/track.hpp"
#include "engine/core/error.hpp"

namespace engine::audio {

namespace detail {
class DecodeWorker;
}

struct AudioManagerSettings {
    MainTrackBuilder main_track;
    std::size_t internal_buffer_frames = CHUNK_FRAMES;
    std::size_t sub_track_capacity = SUB_TRACK_CAPACITY;
    std::size_t send_track_capacity = SEND_TRACK_CAPACITY;
    std::size_t listener_capacity = LISTENER_CAPACITY;
    // Frames each stream keeps decoded ahead of the renderer.
    std::size_t stream_buffer_frames = 16384;
};

// A stream that failed while it was decoded (it stops; the main thread learns why here).
struct StreamError {
    SoundHandle sound;
    Error error;
};

class AudioManager {
public:
    // Sets the backend up, builds the renderer at its sample rate and starts the backend with it.
    static Result<AudioManager> create(AudioManagerSettings settings, std::unique_ptr<Backend> backend);
    ~AudioManager();
    AudioManager(AudioManager&&) noexcept;
    AudioManager& operator=(AudioManager&&) noexcept;

    [[nodiscard]] Backend& backend();
    // The output rate the backend gave at setup.
    [[nodiscard]] std::uint32_t sample_rate() const;

    // The main track's own volume.
    void set_main_volume(float db, Tween tween = {});

    Result<SendTrackHandle> add_send_track(const SendTrackSettings& settings);
    Result<ListenerHandle> add_listener(glm::vec3 position, glm::quat rotation);
    // Refused when every sub-track slot is taken.
    Result<SpatialTrackHandle> add_spatial_sub_track(const SpatialTrackSettings& settings);

    // On the main track; refused when it holds its capacity of sounds.
    Result<SoundHandle> play(StaticSoundData sound);
    Result<StreamHandle> play(StreamingSoundData stream);

    // Errors of streams since the last call, oldest first.
    std::vector<StreamError> drain_stream_errors();

    [[nodiscard]] std::size_t main_sounds_in_use();
    [[nodiscard]] std::size_t sub_tracks_in_use();

private:
    AudioManager(std::shared_ptr<detail::Core> core, std::unique_ptr<Backend> backend);
    std::shared_ptr<detail::Core> core_;
    std::unique_ptr<detail::DecodeWorker> worker_;  // after the backend: the backend stops first
    std::unique_ptr<Backend> backend_;
};

}  // namespace engine::audio
