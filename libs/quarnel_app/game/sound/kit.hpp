// The sound-kit player: the kit catalogue with its decoded-effect cache and variation decks, the one
// random generator behind every draw, `play_kit_ext` with its instance limits and twelve-voice
// budget, the channels it keeps playing, and the queries and stops the game-sound modules use.
// Everything runs on the main thread; the sounds are rendered through the mixer.
#pragma once

#include <array>
#include <list>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/audio/sound.hpp"
#include "engine/audio/track.hpp"
#include "engine/app/plugin.hpp"
#include "engine/core/error.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/label.hpp"
#include "quarnel_app/game/sound/channel.hpp"
#include "quarnel_formats/sound_entries.hpp"

namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::sound {
struct SoundConfig;
struct SoundOutput;
}

namespace quarnel_app::sound::kit {

// A SoundEntries id, or a name matched without regard to ASCII case.
struct KitRef {
    std::variant<std::uint32_t, std::string> kit;
    static KitRef id(std::uint32_t v) { return {v}; }
    static KitRef name(std::string v) { return {std::move(v)}; }
};

[[nodiscard]] const char* category_name(SoundCategory category);
// The settings' volume for a category: 0 without sound effects, and for music and ambience also
// while they are switched off.
[[nodiscard]] float category_volume(const SoundConfig& config, SoundCategory category);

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

// SoundEntries flags the player reads.
inline constexpr std::uint32_t KIT_SINGLE_INSTANCE = 0x20;
inline constexpr std::uint32_t KIT_LOOPING = 0x200;
inline constexpr std::uint32_t KIT_PITCH_JITTER = 0x400;
inline constexpr std::uint32_t KIT_VOLUME_JITTER = 0x800;
// Kit channels plus the streams the zone audio, the pre-game music and the narration report.
inline constexpr std::size_t VOICE_BUDGET = 12;

// Decoded effects by lower-cased path, most recently used first, within a budget of decoded bytes.
// Past the budget the least recently used effect that no sound is playing goes; an effect still
// playing stays, so the cache may stand over its budget while many long sounds play at once.
class EffectCache {
public:
    using Entry = std::pair<std::string, engine::audio::StaticSoundData>;
    static constexpr std::size_t DEFAULT_BUDGET = 64u << 20;

    explicit EffectCache(std::size_t budget = DEFAULT_BUDGET) : budget_(budget) {}
    // The effect under `key`, now the most recently used; none when it is not cached.
    const engine::audio::StaticSoundData* find(const std::string& key);
    // Caches an effect (replacing one under the same key), then trims to the budget.
    void insert(std::string key, engine::audio::StaticSoundData data);
    void clear();
    [[nodiscard]] bool contains(const std::string& key) const { return index_.contains(key); }
    [[nodiscard]] std::size_t size() const { return entries_.size(); }
    [[nodiscard]] bool empty() const { return entries_.empty(); }
    [[nodiscard]] std::size_t bytes() const { return bytes_; }
    [[nodiscard]] std::list<Entry>::const_iterator begin() const { return entries_.begin(); }
    [[nodiscard]] std::list<Entry>::const_iterator end() const { return entries_.end(); }

private:
    void trim();
    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::list<Entry> entries_;
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

// The decoded size of an effect, in bytes.
[[nodiscard]] std::size_t effect_bytes(const engine::audio::StaticSoundData& data);

// The kit catalogue, present once SoundEntries was read.
struct SoundKits {
    quarnel_formats::sound_entries::SoundKitCatalog catalog;
    // Decoded effects shared between plays; emptied on every map change.
    EffectCache cache;
    std::unordered_map<std::uint32_t, std::optional<PickState>> decks;
    KitRandom random;

    // The kit's number of files, 0 for an unknown id.
    [[nodiscard]] std::size_t variations(std::uint32_t id) const;
    // A file drawn from the kit's deck with the kit volume; none for an unknown kit or one without files.
    std::optional<std::pair<std::string, float>> pick_stream(std::uint32_t id);
    // The decoded sound of a file, from the cache when it was decoded before.
    engine::Result<engine::audio::StaticSoundData> sfx(const quarnel_assets::WorldAssets& assets, std::string_view path);
    // Empties the decoded-effect cache and the remembered failures; decks and generator stay.
    void evict();

    // The next file of a kit from its deck.
    std::size_t draw(const quarnel_formats::sound_entries::SoundKit& kit);
};

[[nodiscard]] std::optional<std::string> kit_name(const SoundKits& kits, std::uint32_t id);
[[nodiscard]] bool kit_looping(const SoundKits& kits, std::uint32_t id);

// Plays a kit 2D, or 3D at `at`: true when it started, false when it was silently not played.
engine::Result<bool> play_kit_ext(SoundKits& kits, const quarnel_assets::WorldAssets& assets, SoundOutput& output,
                                  const SoundConfig& config, glm::vec3 listener, const KitRef& kit,
                                  std::optional<glm::vec3> at, SoundCategory category, const KitPlayOptions& options);
engine::Result<bool> play_kit(SoundKits& kits, const quarnel_assets::WorldAssets& assets, SoundOutput& output,
                              const SoundConfig& config, glm::vec3 listener, const KitRef& kit,
                              std::optional<glm::vec3> at, SoundCategory category);
// Plays one file 2D without a kit; a refused voice or a missing mixer is no error.
engine::Result<void> play_file(SoundKits& kits, const quarnel_assets::WorldAssets& assets, SoundOutput& output,
                               const SoundConfig& config, std::string_view path, SoundCategory category);

// Grants a voice for a sound of this gain, stealing the quietest stealable channel when the
// budget is full and the new sound is louder.
bool claim_voice(SoundOutput& output, float gain);

// Where a channel's source stands now; none when it has no transform (any more).
using SourcePosition = std::optional<glm::vec3> (*)(const void* context, engine::Entity source);
// The per-frame update: drops finished channels, follows sources, applies the cutoff and re-gains.
void pump(SoundOutput& output, const SoundConfig& config, glm::vec3 listener, SourcePosition where,
          const void* context);

// Channel queries and stops; a stop fades out over 15 ms and keeps the order of the others.
std::size_t stop_source(SoundOutput& output, engine::Entity source);
std::size_t stop_source_kit(SoundOutput& output, engine::Entity source, std::uint32_t kit_id);
std::size_t stop_unit_voice(SoundOutput& output, engine::Entity source);
std::size_t stop_older_emote_voices(SoundOutput& output, std::size_t keep, engine::Entity source);
[[nodiscard]] bool source_playing(const SoundOutput& output, engine::Entity source);
[[nodiscard]] std::optional<std::uint8_t> unit_voice_state(const SoundOutput& output, engine::Entity source);
[[nodiscard]] bool source_kit_playing(const SoundOutput& output, engine::Entity source, std::uint32_t kit_id);
[[nodiscard]] bool object_sound_playing(const SoundOutput& output, engine::Entity source);
void set_source_kit_gain(SoundOutput& output, engine::Entity source, std::uint32_t kit_id, float gain);
// Stops every channel; returns how many there were.
std::size_t stop_all(SoundOutput& output);

// Auditions a kit (an id, an optional "+" before it, or a name) or a file (a text with a slash or
// a backslash) as the developer request asks, logging the outcome. `kits` or `assets` none: the
// catalogue is not loaded.
void audition(SoundKits* kits, const quarnel_assets::WorldAssets* assets, SoundOutput& output, const SoundConfig& config,
              glm::vec3 listener, std::string_view text, std::uint32_t repeat);

// The per-frame channel update, for the systems that play or re-gain channels before it.
inline constexpr engine::Label PUMP_CHANNELS{"sound::kit::pump_channels"};

// The kit module's systems: the catalogue load at start-up, the per-frame update, the cache
// eviction on map change, the audition request and the stop on leaving the world.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::kit
