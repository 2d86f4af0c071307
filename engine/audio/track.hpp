// Tracks of the audio engine and the handles that steer them: the main track's builder with its chain
// of volume controls and program effects, send tracks (with the comb/all-pass reverb), spatial
// sub-tracks and listeners.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/audio/effect.hpp"
#include "engine/audio/frame.hpp"
#include "engine/audio/sound.hpp"
#include "engine/core/error.hpp"

namespace engine::audio {

namespace detail {
struct Core;
struct ParamChannel;
}

// Steers a volume control in a track's chain: the level glides linearly in dB to its target.
class VolumeControlHandle {
public:
    VolumeControlHandle() = default;
    explicit VolumeControlHandle(std::shared_ptr<detail::ParamChannel> channel);
    void set_volume(float db, Tween tween = {});

private:
    std::shared_ptr<detail::ParamChannel> channel_;
};

// The main track: every 2D sound, every stream, every spatial sub-track and every send end here.
// Its effects run in the order they were added, after the track's own volume.
class MainTrackBuilder {
public:
    float volume_db = 0.0f;
    std::size_t sound_capacity = MAIN_SOUND_CAPACITY;

    // A volume control at the current end of the chain, starting at `db`.
    VolumeControlHandle add_volume_control(float db);
    void add_effect(std::unique_ptr<Effect> effect);
    [[nodiscard]] std::vector<std::unique_ptr<Effect>>& effects() { return effects_; }

private:
    std::vector<std::unique_ptr<Effect>> effects_;
};

// The reverb of a send track: parallel feedback combs with damping into series all-passes per side.
struct ReverbSettings {
    float feedback = 0.5f;      // 0..1: how long the tail rings
    float damping = 0.5f;       // 0..1: how fast the high end of the tail dies
    float stereo_width = 1.0f;  // 0 mono tail .. 1 full width
    float mix = 0.5f;           // 0 dry only .. 1 wet only
};

class ReverbHandle {
public:
    ReverbHandle() = default;
    ReverbHandle(std::shared_ptr<detail::Core> core, std::uint32_t send);
    void set_feedback(float value, Tween tween = {});
    void set_damping(float value, Tween tween = {});
    void set_stereo_width(float value, Tween tween = {});
    void set_mix(float value, Tween tween = {});

private:
    std::shared_ptr<detail::Core> core_;
    std::uint32_t send_ = 0;
};

struct SendTrackSettings {
    float volume_db = 0.0f;
    std::optional<ReverbSettings> reverb;
};

// A send track: fed by sub-tracks at their send levels; its volume, then its reverb, then the main
// track's input.
class SendTrackHandle {
public:
    SendTrackHandle() = default;
    SendTrackHandle(std::shared_ptr<detail::Core> core, std::uint32_t send);
    void set_volume(float db, Tween tween = {});
    // The send's reverb (a handle that does nothing when the send has none).
    [[nodiscard]] ReverbHandle reverb() const;
    [[nodiscard]] std::uint32_t id() const { return send_; }

private:
    std::shared_ptr<detail::Core> core_;
    std::uint32_t send_ = 0;
};

// The ear of spatial sub-tracks: a position and an orientation (looking along −Z, right along +X,
// up along +Y when the rotation is the identity).
class ListenerHandle {
public:
    ListenerHandle() = default;
    ListenerHandle(std::shared_ptr<detail::Core> core, std::uint32_t listener);
    // At once, without a glide.
    void set(glm::vec3 position, glm::quat rotation);
    [[nodiscard]] std::uint32_t id() const { return listener_; }

private:
    std::shared_ptr<detail::Core> core_;
    std::uint32_t listener_ = 0;
};

struct SendLevel {
    std::uint32_t send = 0;  // SendTrackHandle::id
    float db = 0.0f;
};

// A sub-track of the main track that pans one sound by its position relative to a listener. The
// engine applies no distance attenuation: the caller puts its own distance gain into the sound's
// volume.
struct SpatialTrackSettings {
    glm::vec3 position{0.0f};
    std::uint32_t listener = 0;  // ListenerHandle::id
    float panning_strength = DEFAULT_PANNING_STRENGTH;
    std::vector<SendLevel> sends;
};

// Owns a sub-track slot. Dropping the handle leaves the track until its sound has finished; then the
// slot is free again. Move-only.
class SpatialTrackHandle {
public:
    SpatialTrackHandle() = default;
    SpatialTrackHandle(std::shared_ptr<detail::Core> core, std::uint32_t track, std::uint32_t generation);
    ~SpatialTrackHandle();
    SpatialTrackHandle(SpatialTrackHandle&&) noexcept;
    SpatialTrackHandle& operator=(SpatialTrackHandle&&) noexcept;
    SpatialTrackHandle(const SpatialTrackHandle&) = delete;
    SpatialTrackHandle& operator=(const SpatialTrackHandle&) = delete;

    // At once, without a glide.
    void set_position(glm::vec3 position);
    // A sub-track holds one sound; a second play is refused.
    Result<SoundHandle> play(StaticSoundData sound);

private:
    void release();
    std::shared_ptr<detail::Core> core_;
    std::uint32_t track_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine::audio
