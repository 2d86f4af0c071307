// The engine's sample frame, its limits and the decibel and tween conventions every part of the audio
// engine shares.
#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::audio {

// One interleaved stereo frame, as blocks are handed to effects and to the backend.
struct Frame {
    float left = 0.0f;
    float right = 0.0f;
    bool operator==(const Frame&) const = default;
};

// A level at or below this is silence: volume controls, sends and sounds at −60 dB contribute nothing.
inline constexpr float SILENCE_DB = -60.0f;
// Sounds (2D sounds and streams together) that the main track holds at once.
inline constexpr std::size_t MAIN_SOUND_CAPACITY = 128;
// Spatial sub-tracks alive at once.
inline constexpr std::size_t SUB_TRACK_CAPACITY = 512;
// Send tracks and listeners the engine has room for.
inline constexpr std::size_t SEND_TRACK_CAPACITY = 16;
inline constexpr std::size_t LISTENER_CAPACITY = 8;
// Frames the renderer processes at a time inside one `process` call.
inline constexpr std::size_t CHUNK_FRAMES = 128;
// How strongly a spatial sub-track pans towards the side its position lies on (0 none, 1 hard).
inline constexpr float DEFAULT_PANNING_STRENGTH = 0.75f;
// The glide of volume changes, pauses, resumes and stops unless the caller gives another.
inline constexpr double DEFAULT_TWEEN_SECONDS = 0.015;

// A linear glide of a parameter from its current value to a new target over `seconds`
// (0: at once).
struct Tween {
    double seconds = DEFAULT_TWEEN_SECONDS;
    static constexpr Tween immediate() { return Tween{0.0}; }
};

// Amplitude factor of a level in dB: 0 at or below SILENCE_DB (and for NaN), 10^(db/20) above.
[[nodiscard]] float db_to_amplitude(float db);
// The level of a linear gain: SILENCE_DB when gain ≤ 0.001 (or NaN), else 20·log10(gain).
[[nodiscard]] float amplitude_to_db(float gain);

}  // namespace engine::audio
