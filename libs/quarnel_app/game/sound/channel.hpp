// One playing kit sound as the sound output keeps it, with the category, voice kind and bus it was
// played under; apart from the kit player so the output's holder can name its channels without
// taking in the player.
#pragma once

#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "engine/audio/sound.hpp"
#include "engine/audio/track.hpp"
#include "engine/ecs/entity.hpp"

namespace quarnel_app::sound::kit {

enum class SoundCategory : std::uint8_t { Sfx = 0, Music = 1, Ambience = 2 };

// Greeting, UnitVoice and ObjectSound voices are never stolen.
enum class VoiceKind : std::uint8_t { Plain = 0, Greeting = 1, UnitVoice = 2, ObjectSound = 3, EmoteVoice = 4 };

// A voice-cap group, 0..12; bus 0 has no cap.
using Bus = std::uint8_t;

// One playing kit sound.
struct ActiveChannel {
    std::optional<glm::vec3> position;
    engine::audio::SoundHandle handle;
    std::optional<engine::Entity> source;
    std::optional<engine::audio::SpatialTrackHandle> track;
    std::uint32_t kit_id = 0;
    float min_distance = 0;
    float distance_cutoff = 0;
    float base_gain = 1.0f;
    float gain_scale = 1.0f;
    float current_gain = 1.0f;
    VoiceKind voice_kind = VoiceKind::Plain;
    std::uint8_t voice_state = 0;
    bool follows_source = false;
    bool looping = false;
    SoundCategory category = SoundCategory::Sfx;
    Bus bus = 0;
};

}  // namespace quarnel_app::sound::kit
