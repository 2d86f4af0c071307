// The creature voices: the sound sets of CreatureSoundData as the displays and models name them,
// and the sounds units make with them: death cries, aggro barks and alert calls, pet
// acknowledgements and dismissals, cries on hard landings, the idle and wing sounds the animation
// events ask for, and the body loops living creatures carry.
//
// Deaths, aggro barks and pet acknowledgements are barks (`play_bark`): at most one per unit, and
// only a more important bark interrupts a running one. Everything else is a plain one-shot, or for
// the body loop a loop the unit owns. The resource is inserted only when the tables loaded; the
// combat and footstep sounds read it too.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_formats/creature_tables.hpp"

namespace engine {
class App;
}
namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_app::net {
struct FieldChanged;
}
namespace quarnel_app::sound {
struct SoundOutput;
struct SoundConfig;
}
namespace quarnel_app::sound::kit {
struct SoundKits;
struct KitRandom;
}

namespace quarnel_app::sound::creature {

struct CreatureVoices {
    quarnel_formats::creature_sound::CreatureVoiceCatalog catalog;
};

// The sound-set columns played here.
inline constexpr std::size_t kFallLandingColumn = 3;
inline constexpr std::size_t kDeathColumn = 6;
inline constexpr std::size_t kStandColumn = 8;
inline constexpr std::size_t kAggroColumn = 10;
inline constexpr std::size_t kAlertColumn = 13;
inline constexpr std::size_t kBodyLoopColumn = 23;
inline constexpr std::size_t kPetDismissColumn = 29;

// Bark states: a higher state is a more important bark.
inline constexpr std::uint8_t kBarkAggro = 0;
inline constexpr std::uint8_t kBarkPetOrder = 1;
inline constexpr std::uint8_t kBarkPetAttack = 2;
inline constexpr std::uint8_t kBarkDeath = 4;

// The column a bark state plays: aggro 10, pet order 28, pet attack 27, death 6; none for 3 and
// above 4.
[[nodiscard]] std::optional<std::size_t> bark_column(std::uint8_t state);

// Falls higher than this many yards make a cry; exactly this high makes none.
inline constexpr float kHardFallYards = 13.0f;
// At most one stand vocal ("$FDX") in this many seconds, for all units together.
inline constexpr double kStandVocalCooldownSeconds = 10.0;
// A stand vocal goes on when the next draw of the kit player's generator is at most this (~40.6 %).
inline constexpr std::uint32_t kStandVocalChance = 1'743'501'575u;

// Update fields and flags a death is read from.
inline constexpr std::uint16_t kHealthField = 22;
inline constexpr std::uint16_t kDynamicFlagsField = 143;
inline constexpr std::uint32_t kDeadDynamicFlag = 0x20;

// Whether a field change of a unit or player says it died: the dead dynamic flag coming on, or the
// health falling to 0 from a value above it.
[[nodiscard]] bool is_death(const quarnel_app::net::FieldChanged& change);

// The column an animation event plays: "$FD1".."$FD4" 14..17, "$FDX" 8, "$WNG" 11, "$WGG" 12;
// none for every other tag (other modules sound them).
[[nodiscard]] std::optional<std::size_t> anim_vocal_column(const std::array<std::uint8_t, 4>& tag);
[[nodiscard]] bool is_stand_vocal(const std::array<std::uint8_t, 4>& tag);

// The shared gate of the stand vocals: one generator draw, then the cooldown. `last` is when the
// last stand vocal was let through; it restarts whenever the gate opens.
[[nodiscard]] bool stand_vocal_passes(kit::KitRandom& random, std::optional<double>& last, double now);

// What a bark needs of the kit player.
struct BarkContext {
    kit::SoundKits& kits;
    const quarnel_assets::WorldAssets& assets;
    SoundOutput& output;
    const SoundConfig& config;
    glm::vec3 listener{0.0f};
};

// Plays unit U's bark of state S at P: nothing while a server object sound of U runs or while U
// barks at an equal or higher state; otherwise U's running bark stops and the new one starts
// (when the state names a column with a kit). Failures are logged.
void play_bark(BarkContext& ctx, engine::Entity unit, glm::vec3 position,
               const quarnel_formats::creature_sound::CreatureVoice& voice, std::uint8_t state);

// The body-loop kit a unit wants: 0 when it has no loop kit or reads dead (or has no health value).
[[nodiscard]] std::uint32_t wanted_body_loop(const quarnel_formats::creature_sound::CreatureVoice* voice,
                                             std::optional<std::uint32_t> health, bool reads_dead);

// The body loops this module started, by unit (never 0).
struct BodyLoops {
    std::unordered_map<engine::Entity, std::uint32_t> kits;
};

// Start-up, after AssetSet: reads the catalog into CreatureVoices (nothing without WorldAssets).
void load_creature_voices(engine::Commands commands,
                          engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

// Registers the messages the systems read (when no other module did), adds the loader to the
// start-up and death_vocals, creature_anim_vocals, ai_reaction_vocals, pet_talk_vocals,
// pet_dismiss_sounds, fall_landing_vocals and creature_body_loops to WorldStage::Present.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::creature
