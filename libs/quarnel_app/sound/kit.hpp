// The sound-kit player's shared types: what to play and how, the voice-cap groups, the channels it
// keeps playing, the variation decks and the one random generator behind every draw. The player
// itself grows here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/sound.hpp"
#include "engine/audio/track.hpp"
#include "engine/ecs/entity.hpp"

namespace quarnel_app::sound {
struct SoundConfig;
}

namespace quarnel_app::sound::kit {

// A SoundEntries id, or a name matched without regard to ASCII case.
struct KitRef {
    std::variant<std::uint32_t, std::string> kit;
    static KitRef id(std::uint32_t v) { return {v}; }
    static KitRef name(std::string v) { return {std::move(v)}; }
};

enum class SoundCategory : std::uint8_t { Sfx = 0, Music = 1, Ambience = 2 };
[[nodiscard]] const char* category_name(SoundCategory category);
// The settings' volume for a category: 0 without sound effects, and for music and ambience also
// while they are switched off.
[[nodiscard]] float category_volume(const SoundConfig& config, SoundCategory category);

// Greeting, UnitVoice and ObjectSound voices are never stolen.
enum class VoiceKind : std::uint8_t { Plain = 0, Greeting = 1, UnitVoice = 2, ObjectSound = 3, EmoteVoice = 4 };

// A voice-cap group, 0..12; bus 0 has no cap.
using Bus = std::uint8_t;
inline constexpr std::array<std::uint32_t, 13> BUS_CAPS{0, 1, 2, 2, 1, 1, 2, 2, 1, 6, 4, 1, 2};
// The cap of a bus, none for bus 0 (and for a number past the table).
[[nodiscard]] std::optional<std::uint32_t> bus_cap(Bus bus);

struct KitPlayOptions {
    std::optional<std::size_t> variation;
    std::optional<engine::Entity> source;
    float gain = 1.0f;
    VoiceKind voice_kind = VoiceKind::Plain;
    std::uint8_t voice_state = 0;
    bool force_loop = false;
    bool allow_overlap = false;
    Bus bus = 0;
};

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

// The kit player's one generator: a 32-bit xorshift seeded with 0x9e3779b9.
struct KitRandom {
    std::uint32_t state = 0x9e3779b9u;
    std::uint32_t next();
};

// A kit's variation deck: the weights left in this round, one per file.
struct PickState {
    std::vector<std::uint32_t> remaining;
};
// Draws a file of a kit: each file as often per round as its frequency, then the deck refills.
[[nodiscard]] std::size_t pick_variation(std::optional<PickState>& deck, const std::vector<std::uint32_t>& weights,
                                         KitRandom& random);
// The jitter steps of a draw: volume in hundredths −15..15, pitch as a rate 18742..25357 Hz.
[[nodiscard]] int volume_jitter_step(std::uint32_t draw);
[[nodiscard]] std::uint32_t jitter_rate_hz(std::uint32_t draw);

}  // namespace quarnel_app::sound::kit
