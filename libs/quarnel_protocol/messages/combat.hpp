// Melee combat and the spell combat log. Hit-info words, miss kinds, schools and power types are
// carried as read; the combat displays interpret them.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_protocol::messages::combat {

struct AiReaction { uint64_t unit = 0; uint32_t reaction = 0; };
struct AttackStart { uint64_t attacker = 0; uint64_t victim = 0; };
// The message's four trailing bytes are not carried.
struct AttackStop { uint64_t attacker = 0; uint64_t victim = 0; };

// One blow, whose damage may arrive in several parts. The parts themselves are not kept, only the
// totals and the first part's school.
struct AttackerState {
    uint64_t attacker = 0;
    uint64_t victim = 0;
    uint32_t hit_info = 0;
    // Read from the message's own field, not added up from the parts.
    uint32_t damage = 0;
    // 5 when nothing got through because the blow was blocked.
    uint32_t victim_state = 0;
    // `absorbed` and `resisted` are sums over all parts, so both are 0 for a blow without parts.
    uint32_t absorbed = 0;
    uint32_t resisted = 0;
    // A single value for the whole blow; non-zero together with zero damage, it forces
    // `victim_state` to 5.
    uint32_t blocked = 0;
    uint32_t spell_id = 0;
    // 0 also when there were no parts or the wire value was above 255.
    uint8_t school = 0;
};

struct SpellHealLog { uint64_t target = 0, caster = 0; uint32_t spell = 0, amount = 0; bool critical = false; };
struct SpellEnergizeLog { uint64_t target = 0, caster = 0; uint32_t spell = 0, power_type = 0, amount = 0; };
struct EnchantmentLog { uint64_t target = 0, caster = 0; uint32_t item = 0, spell = 0; uint8_t flag = 0; };
struct PartyKillLog { uint64_t killer = 0, victim = 0; };
struct EnvironmentalDamageLog { uint64_t unit = 0; uint8_t damage_type = 0; uint32_t damage = 0, absorbed = 0, resisted = 0; };

struct SpellMiss { uint64_t target = 0; uint8_t miss_kind = 0; };
// Misses stay in wire order and repeated targets are not merged.
struct SpellLogMiss { std::vector<SpellMiss> misses; uint64_t caster = 0; uint32_t spell = 0; };

namespace tick {
struct Damage { uint32_t amount = 0, school = 0, absorbed = 0, resisted = 0; };
struct Heal { uint32_t amount = 0; };
struct Energize { uint32_t power_type = 0, amount = 0; };
// Shares its name with exec::PowerDrain but lists the power type before the amount. Take care with
// positional initialisation, because both are u32 and a swap compiles.
struct PowerDrain { uint32_t power_type = 0, amount = 0; float multiplier = 0; };
}  // namespace tick
using PeriodicTick = std::variant<tick::Damage, tick::Heal, tick::Energize, tick::PowerDrain>;
// The variant's alternative is the only trace of a tick's kind, as the aura type itself is not
// stored. Types 3 and 89, for instance, both end up as Damage.
struct PeriodicAuraLog { std::vector<PeriodicTick> ticks; uint64_t target = 0, caster = 0; uint32_t spell = 0; };

namespace exec {
struct PowerDrain { uint64_t target = 0; uint32_t amount = 0, power_type = 0; float multiplier = 0; };
// Filled for effects 10 and 62; the effect number in ExecuteEffect tells them apart.
struct ValueWithFlag { uint64_t target = 0; uint32_t amount = 0; bool flag = false; };
// Filled for effect 30, with both values in wire order.
struct TwoValues { uint64_t target = 0; uint32_t first = 0, second = 0; };
struct ExtraAttacks { uint64_t target = 0; uint32_t count = 0; };
// Holds no target, as is also true of FeedPet; code that visits ExecuteLog cannot assume one.
struct CreateItem { uint32_t item = 0; };
struct Interrupt { uint64_t target = 0; uint32_t spell = 0; };
struct FeedPet { uint32_t item = 0; };
struct DurabilityDamage { uint64_t target = 0; uint32_t item = 0, slot = 0; };
// Used for every known effect without a layout of its own.
struct TargetOnly { uint64_t target = 0; };
}  // namespace exec
using ExecuteLog = std::variant<exec::PowerDrain, exec::ValueWithFlag, exec::TwoValues, exec::ExtraAttacks,
                                exec::CreateItem, exec::Interrupt, exec::FeedPet, exec::DurabilityDamage,
                                exec::TargetOnly>;
// The effect number picks the layout, so all entries of one effect hold the same alternative. The
// list can be empty, and only then may the number be one the reader does not know.
struct ExecuteEffect { uint32_t effect = 0; std::vector<ExecuteLog> entries; };
struct SpellLogExecute { uint64_t caster = 0; uint32_t spell = 0; std::vector<ExecuteEffect> effects; };

struct DamageShield { uint64_t source = 0, victim = 0; uint32_t damage = 0, school = 0; };
// Two single bytes of the message, one after `flag` and one at the end, have no field here.
struct SpellDamageLog {
    uint64_t target = 0, caster = 0;
    uint32_t spell = 0, damage = 0;
    uint8_t school = 0;
    uint32_t absorbed = 0, resisted = 0;
    bool flag = false;
    uint32_t blocked = 0, hit_info = 0;
};
// SMSG_PROCRESIST and SMSG_SPELLORDAMAGE_IMMUNE.
struct SpellOutcomeLog { uint64_t first = 0, second = 0; uint32_t spell = 0; uint8_t value = 0; };
// The ids are whatever fills the body after the two GUIDs, so the list may be empty.
struct DispelFailed { std::vector<uint32_t> spells; uint64_t first = 0, second = 0; };
struct SpellDispelLog { std::vector<uint32_t> spells; uint64_t first = 0, second = 0; };
struct SpellInstaKillLog { uint64_t target = 0; uint32_t spell = 0; };

// All the readers below expect the cursor at the start of the body and return a full record or an
// error, never a partly filled one.
ParseResult<AiReaction> read_ai_reaction(wire::ReadCursor& c);
ParseResult<AttackStart> read_attack_start(wire::ReadCursor& c);
ParseResult<AttackStop> read_attack_stop(wire::ReadCursor& c);
ParseResult<AttackerState> read_attacker_state(wire::ReadCursor& c);
ParseResult<SpellHealLog> read_spell_heal_log(wire::ReadCursor& c);
ParseResult<SpellEnergizeLog> read_spell_energize_log(wire::ReadCursor& c);
ParseResult<EnchantmentLog> read_enchantment_log(wire::ReadCursor& c);
ParseResult<PartyKillLog> read_party_kill_log(wire::ReadCursor& c);
ParseResult<EnvironmentalDamageLog> read_environmental_damage_log(wire::ReadCursor& c);
ParseResult<SpellLogMiss> read_spell_log_miss(wire::ReadCursor& c);
// Besides a short body, an unknown effect that has targets is an error.
ParseResult<SpellLogExecute> read_spell_log_execute(wire::ReadCursor& c);
// One tick of an unknown aura type drops the whole log, including the ticks already read.
ParseResult<PeriodicAuraLog> read_periodic_aura_log(wire::ReadCursor& c);
ParseResult<DamageShield> read_damage_shield(wire::ReadCursor& c);
ParseResult<SpellDamageLog> read_spell_damage_log(wire::ReadCursor& c);
ParseResult<SpellOutcomeLog> read_spell_outcome_log(wire::ReadCursor& c);
ParseResult<DispelFailed> read_dispel_failed(wire::ReadCursor& c);
ParseResult<SpellDispelLog> read_spell_dispel_log(wire::ReadCursor& c);
ParseResult<SpellInstaKillLog> read_spell_insta_kill_log(wire::ReadCursor& c);

}  // namespace quarnel_protocol::messages::combat
