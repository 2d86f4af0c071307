// Which combat outcomes become floating texts, with which words, categories and colours: the
// damage-text switches, whose hit it was, the texts of spells, swings and missiles that missed,
// and the two systems that turn melee impacts and missile misses into spawn messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/combat_text/spawn.hpp"

namespace quarnel_app::net {
struct ObjectStore;
struct SelfGuid;
struct SelfPlayer;
}  // namespace quarnel_app::net
namespace quarnel_app::creature_anim::impact {
struct SwingImpact;
}
namespace quarnel_app::entities::missile {
struct MissileMiss;
}
namespace quarnel_app::ui_action {
struct Spells;
}

namespace quarnel_app::combat_text::law {

// The switches the settings "CombatDamage", "PetMeleeDamage" and "PetSpellDamage" control: every
// text of the player's and the pet's hits; the pet's melee swings and melee-style spells; the pet's
// other spells.
struct DamageTextGates {
    bool combat_damage = true;
    bool pet_melee_damage = true;
    bool pet_spell_damage = true;
    bool operator==(const DamageTextGates&) const = default;
};

// Whose hit it was: the player's own character, a unit the player summoned or created (the pet),
// anyone else. Only the first two show texts.
inline constexpr uint8_t kOwnSource = 0, kPetSource = 1, kOtherSource = 2;

inline constexpr uint32_t kPetColour = 0xFFFF8400u;    // orange
inline constexpr uint32_t kSpellColour = 0xFFFFDE00u;  // yellow
// A spell that counts as a melee swing for its text (its AttributesEx3 word).
inline constexpr uint32_t kMeleeStyleAttr = 0x8000u;

// The source class of an attacker: own when it is the player's character; the pet when the
// player's GUID is known and the attacker's summoner, else its creator, is that GUID; else other.
uint8_t source_class(bool is_player, std::optional<uint64_t> self_guid, const net::ObjectStore* attacker);

// The word of a spell-miss code 1-11 ("Miss" ... "Reflect"); none for any other code.
std::optional<std::string_view> miss_word(uint8_t code);

// One floating text and its category (0 plain damage, 1 an absorption, 2 critical damage, 3 miss
// and avoidance words).
struct SpellText {
    uint8_t category = 0;
    std::string text;
    bool operator==(const SpellText&) const = default;
};

// The text of spell damage or a periodic tick: the amount when any got through (critical in
// category 2), else "Absorb" when some was absorbed, else "Resist" when some was resisted; nothing
// when all three are zero or only extra damage from a vulnerability (a negative resist) is left.
std::optional<SpellText> spell_text(uint32_t amount, uint32_t absorbed, int32_t resisted, bool critical);

// The text of a melee swing: an avoidance of the victim first (a blocked swing shows "Block" even
// when it did damage), then the damage, then an absorption, a resist, else "Miss".
SpellText melee_text(uint32_t victim_state, uint32_t hit_info, uint32_t damage);

// The text of a missile that missed: its code's word, category 1 for an absorption and 3 for the
// rest; none outside 1-11.
std::optional<SpellText> missile_text(uint8_t code);

// Whether a text of this source shows under the switches, and with which colour (none: the
// category's own). `melee_style` is the spell's melee-style flag; a swing, or a spell the table
// does not know, counts as melee style.
struct Shown {
    std::optional<uint32_t> colour;
    bool operator==(const Shown&) const = default;
};
std::optional<Shown> shown_as(uint8_t source, bool melee_style, const DamageTextGates& gates);

// ---- the systems ---------------------------------------------------------------------------------

using SelfUnits = engine::Query<engine::Entity, engine::With<net::SelfPlayer>>;
using UnitStores = engine::Query<const net::ObjectStore&>;

// Update, before the drawing of floating text: a text over the victim of every displayed swing of
// the player or the pet, never over the player.
void melee_impact_text(engine::MessageReader<creature_anim::impact::SwingImpact> impacts,
                       engine::MessageWriter<CombatTextSpawn> spawns, engine::Res<DamageTextGates> gates,
                       engine::Option<engine::Res<net::SelfGuid>> self_guid, SelfUnits self, UnitStores stores);

// Update, after `melee_impact_text`: the miss word over the target of every missile of the player
// or the pet that missed, never over the player.
void missile_miss_text(engine::MessageReader<entities::missile::MissileMiss> misses, engine::MessageWriter<CombatTextSpawn> spawns,
                       engine::Res<DamageTextGates> gates, engine::Option<engine::Res<net::SelfGuid>> self_guid,
                       engine::Option<engine::Res<ui_action::Spells>> spells, SelfUnits self, UnitStores stores);

}  // namespace quarnel_app::combat_text::law
