// The sounds of melee: the attacker's grunt when the server reports a swing, the weapon's whoosh at
// the swing frame of the attack animation, and at the strike frame the weapon-on-armour impact,
// the clang of a parry or block, the deflect and absorb cues and the victim's injury vocal. Also
// the material of the chest armour a player wears, which the footsteps' foley reads too.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/messages.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_formats/weapon_impact.hpp"
#include "quarnel_formats/weapon_swing.hpp"

namespace engine {
class App;
}
namespace quarnel_formats::material {
class MaterialCatalog;
}
namespace quarnel_formats::itemsubclass {
class ItemSubClassCatalog;
}
namespace quarnel_formats::creature_sound {
class CreatureVoiceCatalog;
}
namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_app::net {
struct NetCommands;
class Objects;
}  // namespace quarnel_app::net
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::creature_anim {
struct Wielded;
}

namespace quarnel_app::sound {

// The material of the item a player wears in the chest slot, from its item template; nothing
// while the template is not held yet (it is asked of the server once) or when any step finds
// nothing.
[[nodiscard]] std::optional<std::uint32_t> worn_chest_material(
    const quarnel_protocol::messages::update_object::fields::ObjectFields& store, const net::Objects& objects,
    const items::Items& items, net::NetCommands* net);

}  // namespace quarnel_app::sound

namespace quarnel_app::sound::combat {

// The protocol's hit-info bits the sounds read.
inline constexpr std::uint32_t HIT_OFF_HAND = 0x4;
inline constexpr std::uint32_t HIT_MISS = 0x10;
inline constexpr std::uint32_t HIT_ABSORBED = 0x20;
inline constexpr std::uint32_t HIT_RESISTED = 0x40;
inline constexpr std::uint32_t HIT_CRITICAL = 0x80;
inline constexpr std::uint32_t HIT_CRUSHING = 0x8000;

// The protocol's victim states, numbered as the combat text shows them.
namespace victim_states {
inline constexpr std::uint32_t UNAFFECTED = 0, NORMAL = 1, DODGE = 2, PARRY = 3, INTERRUPT = 4, BLOCK = 5, EVADE = 6,
                               IMMUNE = 7, DEFLECT = 8;
}

// Fixed SoundEntries kits.
inline constexpr std::uint32_t KIT_MISS_ONE_HANDED = 7080;
inline constexpr std::uint32_t KIT_MISS_TWO_HANDED = 7081;
inline constexpr std::uint32_t KIT_DEFLECT = 3262;
inline constexpr std::uint32_t KIT_ABSORB = 3334;
// The impact row of a hand that holds no weapon.
inline constexpr std::uint32_t UNARMED_SUBCLASS = 13;
// Past this many remembered attackers the departed ones are forgotten.
inline constexpr std::size_t LAST_SWING_LIMIT = 128;

struct WeaponSwings {
    quarnel_formats::weapon_swing::WeaponSwingCatalog catalog;
};
struct WeaponImpacts {
    quarnel_formats::weapon_impact::WeaponImpactCatalog catalog;
};

// The tables the melee sounds read; any may be missing.
struct MeleeTables {
    const quarnel_formats::weapon_impact::WeaponImpactCatalog* impacts = nullptr;
    const quarnel_formats::weapon_swing::WeaponSwingCatalog* swings = nullptr;
    const quarnel_formats::material::MaterialCatalog* materials = nullptr;
    const quarnel_formats::itemsubclass::ItemSubClassCatalog* subclasses = nullptr;
    const quarnel_formats::creature_sound::CreatureVoiceCatalog* voices = nullptr;
};

// A unit as the melee sounds see it.
struct CombatUnit {
    engine::Entity entity;
    glm::vec3 position{0.0f};
    const creature_anim::Wielded* wielded = nullptr;
    std::optional<std::uint32_t> display;
    bool player = false;
    bool embodied = false;
};

// One sound to play: the label names it in a failure's warning.
struct CombatPlay {
    std::string_view label;
    std::uint32_t kit = 0;
    glm::vec3 at{0.0f};
    kit::Bus bus = 0;
    float gain = 1.0f;
    bool operator==(const CombatPlay&) const = default;
};

// A number 0 to 100 from the kit player's generator.
[[nodiscard]] std::uint32_t voice_roll(kit::KitRandom& random);
[[nodiscard]] bool two_handed_subclass(std::uint32_t subclass);
// The whoosh of a swing that met nothing: two-handed weapons whoosh heavier.
[[nodiscard]] std::uint32_t miss_whoosh_kit(const creature_anim::Wielded* wielded, bool off_hand);
// The swing of a blow that connects, by the weapon's swing size; none when the hand holds
// something that is not a weapon, the size is unknown, or the table has no sound.
[[nodiscard]] std::optional<std::uint32_t> connecting_swing_kit(
    const creature_anim::Wielded* wielded, bool off_hand, bool critical,
    const quarnel_formats::weapon_swing::WeaponSwingCatalog& swings,
    const quarnel_formats::itemsubclass::ItemSubClassCatalog& subclasses);
// (weapon subclass, metal) of the swinging hand; the unarmed row for anything but a weapon.
[[nodiscard]] std::pair<std::uint32_t, bool> impact_key(const creature_anim::Wielded* wielded, bool off_hand,
                                                        const quarnel_formats::material::MaterialCatalog* materials);
// The armour slot a creature's sound set gives by its impact type.
[[nodiscard]] std::uint32_t creature_armor_slot(std::uint32_t impact_type);
// The impact row's slot of the item that parries or blocks; none without one.
[[nodiscard]] std::optional<std::uint32_t> defense_clang_slot(const creature_anim::Wielded& wielded,
                                                              std::uint32_t victim_state,
                                                              const quarnel_formats::material::MaterialCatalog* materials);

// What a strike needs beyond the units and the tables.
struct StrikeContext {
    // The material of a player victim's chest armour; unset when the item store is missing.
    std::function<std::optional<std::uint32_t>(const CombatUnit&)> chest_material;
    // Whether the unit has a server-played object sound of its own still playing.
    std::function<bool(engine::Entity)> object_sound_playing;
    kit::KitRandom* random = nullptr;
};

// The grunt of an attacker whose swing reached its victim; none when it stays quiet.
[[nodiscard]] std::optional<CombatPlay> exertion_play(const CombatUnit& attacker, bool critical,
                                                      const MeleeTables& tables, const StrikeContext& context);
// The whoosh of the swing frame, by the attacker's last reported swing. `attach_point` is where
// the model's attachment 1 stands.
[[nodiscard]] std::optional<CombatPlay> whoosh_play(const creature_anim::SwingMessage& swing, const CombatUnit& unit,
                                                    std::optional<glm::vec3> event_at, glm::vec3 attach_point,
                                                    const MeleeTables& tables);
// The sounds of one strike, in their fixed order: impact, clang, deflect, absorb, injury.
[[nodiscard]] std::vector<CombatPlay> strike_plays(const creature_anim::SwingImpact& strike, const CombatUnit* attacker,
                                                   const CombatUnit* victim, const MeleeTables& tables,
                                                   const StrikeContext& context);

// The melee sounds' memory: the read positions and each attacker's last swing.
struct CombatMemory {
    engine::MessageCursor swings, strikes, events;
    std::map<engine::Entity, creature_anim::SwingMessage> last_swing;
};

// Past LAST_SWING_LIMIT remembered attackers, forgets those that are no longer units.
void forget_departed(std::map<engine::Entity, creature_anim::SwingMessage>& last_swing,
                     const std::function<bool(engine::Entity)>& is_unit);

// Start-up: WeaponSwingSounds2 into `WeaponSwings`, WeaponImpactSounds into `WeaponImpacts`.
void load_weapon_swings(engine::World& w);
void load_weapon_impacts(engine::World& w);
// Update, WorldStage::Present.
void combat_sounds(engine::World& w, engine::Local<CombatMemory> memory);

void plugin(engine::App& app);

}  // namespace quarnel_app::sound::combat
