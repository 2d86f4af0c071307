// Combat-log chat lines: for each combat message of the server, whether it becomes a line in the
// chat frames, which global-string template it uses, which values fill it, which chat kind (and so
// which chat windows) it goes to and which two units it is about. Lines are queued as data on the
// chat log; the chat feed names the units and composes the text at delivery.
//
// Every builder takes the message, the combat-log context, the lookups of the units' update fields
// and positions, and the chat log; none keeps state or reports anything: a message that makes no
// line (a hidden spell, an unknown outcome, both units unknown, out of range) is dropped silently.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quarnel_app/game/ui_chat/combat.hpp"
#include "quarnel_app/game/ui_chat/event.hpp"

namespace quarnel_formats::spells {
class SpellCatalog;
}
namespace quarnel_protocol::messages {
struct FactionStanding;
}
namespace quarnel_protocol::messages::combat {
struct AttackerState;
struct SpellDamageLog;
struct PeriodicAuraLog;
struct SpellHealLog;
struct SpellEnergizeLog;
struct DamageShield;
struct EnvironmentalDamageLog;
struct SpellLogMiss;
struct PartyKillLog;
struct SpellInstaKillLog;
struct SpellOutcomeLog;
struct SpellDispelLog;
struct DispelFailed;
struct EnchantmentLog;
struct SpellLogExecute;
}  // namespace quarnel_protocol::messages::combat
namespace quarnel_app::ui_chat::feed {
struct ChatLog;
}

namespace quarnel_app::combat_log::chat {

using ui_chat::combat::CombatAffiliation;
using ui_chat::combat::DeferredName;
using ui_chat::combat::Fills;
using ui_chat::combat::LineTemplate;
using ui_chat::combat::Poses;
using ui_chat::combat::Stores;
using ui_chat::event::ChatEventKind;
using ui_chat::feed::ChatLog;
namespace combat_msg = quarnel_protocol::messages::combat;

// What the builders read besides the message: who the player is, the units known, the player's
// group and standings for classifying them, the ranges, the spell table and whether periodic spell
// lines are logged.
struct Context {
    std::optional<uint64_t> self;
    const net::GuidIndex& index;
    const net::Reputations& reputations;
    const ui_chat::combat::CombatLogRanges& ranges;
    const ui_party::GroupState& group;
    const target::relations::Factions* factions = nullptr;
    const quarnel_formats::spells::SpellCatalog* spells = nullptr;
    bool log_periodic = true;
};

// ---- the templates ------------------------------------------------------------------------------

namespace templates {

using ui_chat::combat::Slot;
using ui_chat::combat::SuffixMode;
// Slot orders, named by their slots' initials (A attacker, V victim, Sp spell, Sc school, Pw power,
// Am amount, Nm named).
inline constexpr Slot kAV[] = {Slot::Attacker, Slot::Victim};
inline constexpr Slot kA[] = {Slot::Attacker};
inline constexpr Slot kAAm[] = {Slot::Attacker, Slot::Amount};
inline constexpr Slot kAVAm[] = {Slot::Attacker, Slot::Victim, Slot::Amount};
inline constexpr Slot kAVAmSc[] = {Slot::Attacker, Slot::Victim, Slot::Amount, Slot::School};
inline constexpr Slot kASpV[] = {Slot::Attacker, Slot::Spell, Slot::Victim};
inline constexpr Slot kASpVAm[] = {Slot::Attacker, Slot::Spell, Slot::Victim, Slot::Amount};
inline constexpr Slot kASpVAmSc[] = {Slot::Attacker, Slot::Spell, Slot::Victim, Slot::Amount, Slot::School};
inline constexpr Slot kVAmScASp[] = {Slot::Victim, Slot::Amount, Slot::School, Slot::Attacker, Slot::Spell};
inline constexpr Slot kVAmASp[] = {Slot::Victim, Slot::Amount, Slot::Attacker, Slot::Spell};
inline constexpr Slot kVAmPwASp[] = {Slot::Victim, Slot::Amount, Slot::Power, Slot::Attacker, Slot::Spell};
inline constexpr Slot kAAmScV[] = {Slot::Attacker, Slot::Amount, Slot::School, Slot::Victim};
inline constexpr Slot kAVSp[] = {Slot::Attacker, Slot::Victim, Slot::Spell};
inline constexpr Slot kASp[] = {Slot::Attacker, Slot::Spell};
inline constexpr Slot kVASp[] = {Slot::Victim, Slot::Attacker, Slot::Spell};
inline constexpr Slot kASpVNm[] = {Slot::Attacker, Slot::Spell, Slot::Victim, Slot::Named};
inline constexpr Slot kSpANm[] = {Slot::Spell, Slot::Attacker, Slot::Named};
inline constexpr Slot kASpAmPwV[] = {Slot::Attacker, Slot::Spell, Slot::Amount, Slot::Power, Slot::Victim};
inline constexpr Slot kASpAmPwVAAm2Pw2[] = {Slot::Attacker, Slot::Spell,    Slot::Amount,  Slot::Power,
                                            Slot::Victim,   Slot::Attacker, Slot::Amount2, Slot::Power2};
inline constexpr Slot kANmAm[] = {Slot::Attacker, Slot::Named, Slot::Amount};
inline constexpr Slot kAAmSp[] = {Slot::Attacker, Slot::Amount, Slot::Spell};
inline constexpr Slot kANm[] = {Slot::Attacker, Slot::Named};
inline constexpr Slot kNmAm[] = {Slot::Named, Slot::Amount};
inline constexpr Slot kASpNm[] = {Slot::Attacker, Slot::Spell, Slot::Named};

constexpr LineTemplate sided(std::string_view stem, std::span<const Slot> slots) {
    return {.mode = SuffixMode::BySides, .stem = stem, .tail = "", .slots = slots};
}
constexpr LineTemplate self_or_other(std::string_view stem, std::span<const Slot> slots, std::string_view tail = "") {
    return {.mode = SuffixMode::SelfOrOther, .stem = stem, .tail = tail, .slots = slots};
}
constexpr LineTemplate person(std::string_view stem, std::span<const Slot> slots) {
    return {.mode = SuffixMode::SelfOrOther, .stem = stem, .tail = "", .slots = slots,
            .self_suffix = "_FIRSTPERSON", .other_suffix = "_THIRDPERSON"};
}
constexpr LineTemplate plain(std::string_view stem, std::span<const Slot> slots) {
    return {.mode = SuffixMode::NoSuffix, .stem = stem, .tail = "", .slots = slots};
}

// Melee.
inline constexpr LineTemplate kCombatHit = sided("COMBATHIT", kAVAm);
inline constexpr LineTemplate kCombatHitSchool = sided("COMBATHITSCHOOL", kAVAmSc);
inline constexpr LineTemplate kCombatHitCrit = sided("COMBATHITCRIT", kAVAm);
inline constexpr LineTemplate kCombatHitCritSchool = sided("COMBATHITCRITSCHOOL", kAVAmSc);
inline constexpr LineTemplate kMissed = sided("MISSED", kAV);
inline constexpr LineTemplate kVsBlock = sided("VSBLOCK", kAV);
inline constexpr LineTemplate kVsDodge = sided("VSDODGE", kAV);
inline constexpr LineTemplate kVsParry = sided("VSPARRY", kAV);
inline constexpr LineTemplate kVsEvade = sided("VSEVADE", kAV);
inline constexpr LineTemplate kVsImmune = sided("VSIMMUNE", kAV);
inline constexpr LineTemplate kVsDeflect = sided("VSDEFLECT", kAV);
inline constexpr LineTemplate kVsAbsorb = sided("VSABSORB", kAV);
inline constexpr LineTemplate kVsResist = sided("VSRESIST", kAV);
// Spell damage.
inline constexpr LineTemplate kSpellLog = sided("SPELLLOG", kASpVAm);
inline constexpr LineTemplate kSpellLogSchool = sided("SPELLLOGSCHOOL", kASpVAmSc);
inline constexpr LineTemplate kSpellLogCrit = sided("SPELLLOGCRIT", kASpVAm);
inline constexpr LineTemplate kSpellLogCritSchool = sided("SPELLLOGCRITSCHOOL", kASpVAmSc);
inline constexpr LineTemplate kSpellLogAbsorb = sided("SPELLLOGABSORB", kASpV);
inline constexpr LineTemplate kSpellSplitDamage = sided("SPELLSPLITDAMAGE", kASpVAm);
// Spell outcomes.
inline constexpr LineTemplate kSpellResist = sided("SPELLRESIST", kASpV);
inline constexpr LineTemplate kSpellDodged = sided("SPELLDODGED", kASpV);
inline constexpr LineTemplate kSpellParried = sided("SPELLPARRIED", kASpV);
inline constexpr LineTemplate kSpellBlocked = sided("SPELLBLOCKED", kASpV);
inline constexpr LineTemplate kSpellEvaded = sided("SPELLEVADED", kASpV);
inline constexpr LineTemplate kSpellImmune = sided("SPELLIMMUNE", kASpV);
inline constexpr LineTemplate kSpellDeflected = sided("SPELLDEFLECTED", kASpV);
inline constexpr LineTemplate kSpellReflect = sided("SPELLREFLECT", kASpV);
inline constexpr LineTemplate kSpellMiss = sided("SPELLMISS", kASpV);
// Periodic ticks, heals, power.
inline constexpr LineTemplate kPeriodicAuraDamage = sided("PERIODICAURADAMAGE", kVAmScASp);
inline constexpr LineTemplate kPeriodicAuraHeal = sided("PERIODICAURAHEAL", kVAmASp);
inline constexpr LineTemplate kPowerGain = sided("POWERGAIN", kVAmPwASp);
inline constexpr LineTemplate kHealed = sided("HEALED", kASpVAm);
inline constexpr LineTemplate kHealedCrit = sided("HEALEDCRIT", kASpVAm);
inline constexpr LineTemplate kDamageShield = sided("DAMAGESHIELD", kAAmScV);
inline constexpr LineTemplate kDispelFailed = sided("DISPELFAILED", kAVSp);
inline constexpr LineTemplate kAuraDispel = self_or_other("AURADISPEL", kASp);
inline constexpr LineTemplate kProcResist = sided("PROCRESIST", kVASp);
inline constexpr LineTemplate kImmuneSpell = sided("IMMUNESPELL", kVASp);
inline constexpr LineTemplate kItemEnchantmentAdd = sided("ITEMENCHANTMENTADD", kASpVNm);
inline constexpr LineTemplate kItemEnchantmentRemove = self_or_other("ITEMENCHANTMENTREMOVE", kSpANm);
inline constexpr LineTemplate kSpellPowerDrain = sided("SPELLPOWERDRAIN", kASpAmPwV);
inline constexpr LineTemplate kSpellPowerLeech = sided("SPELLPOWERLEECH", kASpAmPwVAAm2Pw2);
inline constexpr LineTemplate kSpellHappinessDrain = self_or_other("SPELLHAPPINESSDRAIN", kANmAm);
// Executed effects.
inline constexpr LineTemplate kSpellExtraAttacks = self_or_other("SPELLEXTRAATTACKS", kAAmSp);
inline constexpr LineTemplate kSpellExtraAttacksSingular = self_or_other("SPELLEXTRAATTACKS", kAAmSp, "_SINGULAR");
inline constexpr LineTemplate kTradeskillLog = person("TRADESKILL_LOG", kANm);
inline constexpr LineTemplate kFeedPetLog = person("FEEDPET_LOG", kANm);
inline constexpr LineTemplate kSpellInterrupt = sided("SPELLINTERRUPT", kAVSp);
inline constexpr LineTemplate kSpellDurabilityDamage = sided("SPELLDURABILITYDAMAGE", kASpVNm);
inline constexpr LineTemplate kSpellDurabilityDamageAll = sided("SPELLDURABILITYDAMAGEALL", kASpV);
inline constexpr LineTemplate kSpellDismissPet = self_or_other("SPELLDISMISSPET", kANm);
inline constexpr LineTemplate kInstaKill = self_or_other("INSTAKILL", kASp);
// Environmental damage, by the message's damage type 0-5.
inline constexpr LineTemplate kEnvironmental[] = {
    self_or_other("VSENVIRONMENTALDAMAGE_FATIGUE_", kAAm), self_or_other("VSENVIRONMENTALDAMAGE_DROWNING_", kAAm),
    self_or_other("VSENVIRONMENTALDAMAGE_FALLING_", kAAm), self_or_other("VSENVIRONMENTALDAMAGE_LAVA_", kAAm),
    self_or_other("VSENVIRONMENTALDAMAGE_SLIME_", kAAm),   self_or_other("VSENVIRONMENTALDAMAGE_FIRE_", kAAm),
};
// Kills and standings.
inline constexpr LineTemplate kSelfKillOther = plain("SELFKILLOTHER", kA);
inline constexpr LineTemplate kPartyKillOther = plain("PARTYKILLOTHER", kAV);
inline constexpr LineTemplate kFactionStandingIncreased = plain("FACTION_STANDING_INCREASED", kNmAm);
inline constexpr LineTemplate kFactionStandingDecreased = plain("FACTION_STANDING_DECREASED", kNmAm);
// A spell or ability of the player's that failed, naming the failure.
inline constexpr LineTemplate kSpellFailCast = self_or_other("SPELLFAILCAST", kASpNm);
inline constexpr LineTemplate kSpellFailPerform = self_or_other("SPELLFAILPERFORM", kASpNm);

}  // namespace templates

// ---- chat kinds -----------------------------------------------------------------------------------

// Who speaks in a line, from the attacker's and the victim's affiliations; with a family it names
// the line's chat kind.
enum class SpeakerGroup : uint8_t {
    Self,
    Pet,
    Party,
    FriendlyPlayer,
    HostilePlayer,
    CreatureVsSelf,
    CreatureVsParty,
    CreatureVsCreature,
};
SpeakerGroup speaker_group(CombatAffiliation attacker, CombatAffiliation victim);
// "CHAT_MSG_COMBAT_<group>_HITS" or "_MISSES".
ChatEventKind melee_kind(SpeakerGroup group, bool hit);
// "CHAT_MSG_SPELL_<group>_DAMAGE" or "_BUFF".
ChatEventKind spell_kind(SpeakerGroup group, bool damage);

// The group of a periodic line, from one unit's affiliation.
enum class PeriodicGroup : uint8_t { Self, Party, FriendlyPlayer, HostilePlayer, Creature };
PeriodicGroup periodic_group(CombatAffiliation unit);
// "CHAT_MSG_SPELL_PERIODIC_<group>_DAMAGE" or "_BUFFS".
ChatEventKind periodic_kind(PeriodicGroup group, bool damage);

// ---- shared rules ---------------------------------------------------------------------------------

// The spell's text in a line, shared with the watch lines.
using ui_chat::combat::spell_text;
// The spell table's harmfulness; an unknown spell, and every spell without a table, is harmful.
bool is_harmful(const quarnel_formats::spells::SpellCatalog* spells, uint32_t spell);
// What power amounts are divided by before they are shown: 10 for rage (1), 1000 for happiness
// (4), 1 for the others.
uint32_t power_divisor(uint32_t power_type);

// The class of a unit of a line relative to the player.
CombatAffiliation affiliation(uint64_t guid, const Context& ctx, const Stores& stores);

// Queues a line when the attacker is within the range of its affiliation or the victim within the
// range of its own, it has a template and not both units are unknown. Tells whether it queued.
bool queue_reported(ChatLog& log, const Context& ctx, const Poses& poses, ChatEventKind kind,
                    const LineTemplate* line, uint64_t attacker, CombatAffiliation attacker_affiliation,
                    uint64_t victim, CombatAffiliation victim_affiliation, Fills fills, DeferredName deferred);

// A drain or leech of power: a pet's happiness drained names the pet's owner when that line can be
// queued; otherwise the amount shown is divided by the power divisor, and a multiplier of a
// magnitude of 2^-22 or more makes it a leech that also shows what the caster gained. A periodic
// line takes its kind from the caster's periodic group, an executed one from the two units' spell
// family; harmful spells give the damage kinds, others the buff kinds.
void power_drain_line(ChatLog& log, const Context& ctx, const Stores& stores, const Poses& poses,
                      std::string_view spell, uint32_t spell_id, uint64_t caster, CombatAffiliation caster_affiliation,
                      uint64_t target, CombatAffiliation target_affiliation, uint32_t power_type, uint32_t amount,
                      float multiplier, bool periodic);

// ---- the builders of hits, damage, ticks, heals, power and shields ---------------------------------

void attacker_state(const combat_msg::AttackerState& msg, const Context& ctx, const Stores& stores,
                    const Poses& poses, ChatLog& log);
void spell_damage_log(const combat_msg::SpellDamageLog& msg, const Context& ctx, const Stores& stores,
                      const Poses& poses, ChatLog& log);
void periodic_aura_log(const combat_msg::PeriodicAuraLog& msg, const Context& ctx, const Stores& stores,
                       const Poses& poses, ChatLog& log);
void spell_heal_log(const combat_msg::SpellHealLog& msg, const Context& ctx, const Stores& stores,
                    const Poses& poses, ChatLog& log);
void spell_energize_log(const combat_msg::SpellEnergizeLog& msg, const Context& ctx, const Stores& stores,
                        const Poses& poses, ChatLog& log);
void damage_shield(const combat_msg::DamageShield& msg, const Context& ctx, const Stores& stores, const Poses& poses,
                   ChatLog& log);
void environmental_damage_log(const combat_msg::EnvironmentalDamageLog& msg, const Context& ctx,
                              const Stores& stores, const Poses& poses, ChatLog& log);

// ---- the builders of spell outcomes and effects ------------------------------------------------------

void spell_log_miss(const combat_msg::SpellLogMiss& msg, const Context& ctx, const Stores& stores,
                    const Poses& poses, ChatLog& log);
void party_kill_log(const combat_msg::PartyKillLog& msg, const Context& ctx, const Stores& stores,
                    const Poses& poses, ChatLog& log);
void spell_insta_kill_log(const combat_msg::SpellInstaKillLog& msg, const Context& ctx, const Stores& stores,
                          const Poses& poses, ChatLog& log);
// A resist, or with `immune` an immunity.
void spell_outcome_log(const combat_msg::SpellOutcomeLog& msg, bool immune, const Context& ctx, const Stores& stores,
                       const Poses& poses, ChatLog& log);
void spell_dispel_log(const combat_msg::SpellDispelLog& msg, const Context& ctx, const Stores& stores,
                      const Poses& poses, ChatLog& log);
void dispel_failed(const combat_msg::DispelFailed& msg, const Context& ctx, const Stores& stores, const Poses& poses,
                   ChatLog& log);
void enchantment_log(const combat_msg::EnchantmentLog& msg, const Context& ctx, const Stores& stores,
                     const Poses& poses, ChatLog& log);
void spell_log_execute(const combat_msg::SpellLogExecute& msg, const Context& ctx, const Stores& stores,
                       const Poses& poses, ChatLog& log);

// One line per changed standing, named by the faction whose reputation index it is, compared with
// the standings from before the updates are applied; none without a faction catalog.
void faction_standing(std::span<const quarnel_protocol::messages::FactionStanding> updates,
                      const net::Reputations& before, const target::relations::Factions* catalog, ChatLog& log);

}  // namespace quarnel_app::combat_log::chat
