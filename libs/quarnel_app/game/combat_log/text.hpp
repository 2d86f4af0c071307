// What a combat message shows besides its chat line: floating text over the units the player or
// the player's pet hits (and the experience over the player), combat feedback on the frames of any
// unit the game knows, and combat-text events about the player, with the pure helpers that turn a
// hit's numbers into a combat-text event. The chat log's entries of experience, exploration and new
// levels are the interface's (combat_log/progress.hpp).
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/combat_text/law.hpp"
#include "quarnel_app/game/ui_unit/combat_text.hpp"

namespace quarnel_protocol::messages::combat {
struct DamageShield;
struct SpellDamageLog;
struct PeriodicAuraLog;
struct SpellLogMiss;
struct SpellHealLog;
struct SpellEnergizeLog;
}  // namespace quarnel_protocol::messages::combat
namespace quarnel_formats::spells {
class SpellCatalog;
struct SpellDisplay;
}  // namespace quarnel_formats::spells
namespace quarnel_app::net {
struct GuidIndex;
struct NetCommands;
struct ServerSoundMessage;
}  // namespace quarnel_app::net
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::ui_chat::combat {
class Stores;
}

namespace quarnel_app::combat_log::text {

namespace msg = quarnel_protocol::messages;

// Whose hit it was, for floating text: only the player's and the pet's show.
enum class TextSource : uint8_t { Player, Pet, Other };

// Other before the player is known; Player for the player's own GUID; Pet for an indexed unit with
// update fields whose summoner or, failing that, creator is the player; Other for everything else.
TextSource classify_source(uint64_t guid, const net::GuidIndex& index, std::optional<uint64_t> self,
                           const ui_chat::combat::Stores& stores);

// A spell counts as a weapon attack for floating text when it is not known (no catalog, no row) or
// its row carries the weapon-attack mark.
bool weapon_attack(const quarnel_formats::spells::SpellDisplay* spell);

// How a floating text of a hit looks: its explicit colour, or none for the category's own.
struct Style {
    std::optional<uint32_t> colour;
    bool operator==(const Style&) const = default;
};
// The gate and colour of the floating text of spell damage, periodic ticks and misses: nothing for
// another unit's hits or with the player's damage switch off; the pet's weapon attacks need the pet
// weapon switch and are orange, its spells the pet spell switch and are yellow; the player's spells
// are yellow and its weapon attacks take the category's colour.
std::optional<Style> floating_style(TextSource source, bool weapon_attack, const combat_text::law::DamageTextGates& gates);

// What the builders read of the world. `spells` is the spell catalog, none when it is absent.
struct Scene {
    const net::GuidIndex& index;
    std::optional<uint64_t> self;
    const ui_chat::combat::Stores& stores;
    const quarnel_formats::spells::SpellCatalog* spells = nullptr;
    combat_text::law::DamageTextGates gates{};
};

// The name cache that names casters in combat-text events, and the commands through which it asks
// the server for a name it does not hold (none: it does not ask).
struct Names {
    const names::NameCache& cache;
    net::NetCommands* commands = nullptr;
};

// Where the builders write: floating texts, unit-frame feedback and combat-text events.
struct Writers {
    engine::MessageWriter<combat_text::CombatTextSpawn>& spawns;
    engine::MessageWriter<ui_unit::UnitCombatFeedback>& feedback;
    engine::MessageWriter<ui_unit::CombatTextEvent>& events;
};

// A damage shield struck back: feedback on the damaged unit, and its number over it when the shield
// is the player's or, with the pet weapon switch on, the pet's (orange).
void damage_shield(const msg::combat::DamageShield& m, const Scene& scene, Writers out);

// Spell damage: a "fct" trace line, feedback on the target, a combat-text event when the target is
// the player (a periodic hit only while periodic spells are logged) and the floating text.
void spell_damage_log(const msg::combat::SpellDamageLog& m, const Scene& scene, bool log_periodic, Writers out);

// The ticks of a periodic aura, each in order: a "fct" trace line, the combat-text events when the
// target is the player, feedback on the target for damage and heal ticks, and a floating text per
// damage tick that shows one.
void periodic_aura_log(const msg::combat::PeriodicAuraLog& m, const Scene& scene, const Names& names, Writers out);

// A spell missed its targets: per target its feedback and, for the player, a combat-text event;
// then the miss words that float over the targets.
void spell_log_miss(const msg::combat::SpellLogMiss& m, const Scene& scene, Writers out);

// A heal: feedback on the target and, for the player, a combat-text event naming the healer.
void spell_heal_log(const msg::combat::SpellHealLog& m, const Scene& scene, const Names& names, Writers out);

// Power given to the player: a combat-text event of mana, rage (in tenths as sent), focus or energy.
void spell_energize_log(const msg::combat::SpellEnergizeLog& m, std::optional<uint64_t> self,
                        engine::MessageWriter<ui_unit::CombatTextEvent>& events);

// The centre text of a melee result against the local player. The resisted sum is signed: below 0 it
// is extra damage taken from a vulnerability, not a resist.
std::optional<ui_unit::CombatTextEvent> melee_center_text(uint32_t hit_info, uint32_t victim_state, uint32_t damage,
                                                          uint32_t absorbed, int32_t resisted, uint32_t blocked);

// The centre text of a periodic damage tick on the local player; nothing when the tick did nothing.
std::optional<ui_unit::CombatTextEvent> periodic_center_text(uint32_t damage, uint32_t absorbed, int32_t resisted);

}  // namespace quarnel_app::combat_log::text
