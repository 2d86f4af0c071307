/*
 * Decodes combat messages from a cursor into plain records. Each reader wraps the cursor in a
 * BodyReader, takes the fields in wire order and leaves through finish, so a short read anywhere
 * becomes one eof error and no partial record gets out. Counted lists reserve by what the
 * remaining bytes can hold and test the reader on each turn, which ends the loop early when the
 * count is larger than the body. Execute entries and periodic ticks change shape with a number
 * read just before them, and a shape that cannot be determined refuses the whole message. Bytes
 * left after the last field are not checked.
 */
#include "quarnel_protocol/messages/combat.hpp"

#include <fmt/format.h>

#include "quarnel_protocol/messages/body_reader.hpp"

namespace quarnel_protocol::messages::combat {

namespace {
// These two cap only what is reserved up front; a longer list is still read in full and the vector
// grows.
constexpr size_t kListReserve = 64;
constexpr size_t kEffectReserve = 8;
}  // namespace

ParseResult<AiReaction> read_ai_reaction(wire::ReadCursor& c) {
    BodyReader in(c);
    AiReaction r;
    r.unit = in.u64();
    r.reaction = in.u32();
    return finish(in, r);
}

ParseResult<AttackStart> read_attack_start(wire::ReadCursor& c) {
    BodyReader in(c);
    AttackStart r;
    r.attacker = in.u64();
    r.victim = in.u64();
    return finish(in, r);
}

// The GUIDs are packed here, unlike the plain eight-byte ones of read_attack_start. The four bytes
// after them are dropped but must be present, or the result is eof.
ParseResult<AttackStop> read_attack_stop(wire::ReadCursor& c) {
    BodyReader in(c);
    AttackStop r;
    r.attacker = in.packed_guid();
    r.victim = in.packed_guid();
    in.skip(4);
    return finish(in, r);
}

ParseResult<AttackerState> read_attacker_state(wire::ReadCursor& c) {
    BodyReader in(c);
    AttackerState r;
    r.hit_info = in.u32();
    r.attacker = in.packed_guid();
    r.victim = in.packed_guid();
    r.damage = in.u32();
    const uint8_t parts = in.u8();
    // The part count comes from the wire, so the reader is tested on each turn. Each part takes 4
    // + 8 + 4 + 4 = 20 bytes, whether or not its values are kept.
    for (unsigned i = 0; i < parts && in.ok(); ++i) {
        if (i == 0) {
            const uint32_t school = in.u32();
            // Only the first part's school is kept. A value that does not fit a byte becomes 0
            // instead of being cut down: 257 gives 0, where a bare cast would give 1.
            r.school = school < 256 ? uint8_t(school) : 0;
        } else {
            in.skip(4);
        }
        in.skip(8);
        // Summed over the parts: two parts absorbing 10 and 5 give 15.
        r.absorbed += in.u32();
        r.resisted += in.u32();
    }
    r.victim_state = in.u32();
    in.skip(4);
    r.spell_id = in.u32();
    r.blocked = in.u32();
    // Replaces the state read from the wire. `blocked` is the last field, so a non-zero value here
    // means that every read before it succeeded, and a zero `damage` is a real one.
    if (r.damage == 0 && r.blocked != 0) r.victim_state = 5;
    return finish(in, r);
}

ParseResult<SpellHealLog> read_spell_heal_log(wire::ReadCursor& c) {
    BodyReader in(c);
    SpellHealLog r;
    r.target = in.packed_guid();
    r.caster = in.packed_guid();
    r.spell = in.u32();
    r.amount = in.u32();
    // Any non-zero byte counts as critical.
    r.critical = in.boolean();
    return finish(in, r);
}

ParseResult<SpellEnergizeLog> read_spell_energize_log(wire::ReadCursor& c) {
    BodyReader in(c);
    SpellEnergizeLog r;
    r.target = in.packed_guid();
    r.caster = in.packed_guid();
    r.spell = in.u32();
    r.power_type = in.u32();
    r.amount = in.u32();
    return finish(in, r);
}

ParseResult<EnchantmentLog> read_enchantment_log(wire::ReadCursor& c) {
    BodyReader in(c);
    EnchantmentLog r;
    r.target = in.u64();
    r.caster = in.u64();
    r.item = in.u32();
    r.spell = in.u32();
    r.flag = in.u8();
    return finish(in, r);
}

ParseResult<PartyKillLog> read_party_kill_log(wire::ReadCursor& c) {
    BodyReader in(c);
    PartyKillLog r;
    r.killer = in.u64();
    r.victim = in.u64();
    return finish(in, r);
}

ParseResult<EnvironmentalDamageLog> read_environmental_damage_log(wire::ReadCursor& c) {
    BodyReader in(c);
    EnvironmentalDamageLog r;
    r.unit = in.u64();
    r.damage_type = in.u8();
    r.damage = in.u32();
    r.absorbed = in.u32();
    r.resisted = in.u32();
    return finish(in, r);
}

ParseResult<SpellLogMiss> read_spell_log_miss(wire::ReadCursor& c) {
    BodyReader in(c);
    SpellLogMiss r;
    r.spell = in.u32();
    r.caster = in.u64();
    // This byte sets the size of every entry below: 8 + 1 = 9 bytes, or 17 with the eight extra
    // ones.
    const bool extended = in.boolean();
    const uint32_t n = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // With 90 bytes left and 9-byte entries at most 10 are reserved, even if n says a million.
    r.misses.reserve(reserve_hint(n, kListReserve, in.remaining(), extended ? 17 : 9));
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
        SpellMiss m;
        m.target = in.u64();
        m.miss_kind = in.u8();
        // The extra bytes are not kept, but skipping them keeps the next entry aligned.
        if (extended) in.skip(8);
        r.misses.push_back(m);
    }
    return finish(in, std::move(r));
}

namespace {

// Effects whose entry is a lone eight-byte GUID. Listing a number here is enough to make it known,
// as read_execute_entry reads such an entry by default.
bool target_only(uint32_t e) {
    switch (e) {
        case 1: case 18: case 28: case 33: case 38: case 41: case 42: case 50: case 56: case 59: case 63:
        case 69: case 73: case 74: case 76: case 79: case 87: case 88: case 89: case 90: case 91: case 97:
        case 102: case 104: case 105: case 106: case 107: case 108: case 112: case 113: case 114: case 116:
        case 125: case 126: return true;
        default: return false;
    }
}

// The wire size of one entry of effect `e`, 0 for an effect the log does not know.
size_t execute_entry_size(uint32_t e) {
    // The sizes must match what read_execute_entry consumes, for example 8 + 4 + 4 + 4 = 20 for
    // effect 8. They serve to reserve room and to tell known effects from unknown ones. A new
    // effect with its own layout needs a case in both switches: with a size alone it would be read
    // as a bare GUID.
    switch (e) {
        case 8: return 20;
        case 10: case 62: return 13;
        case 30: case 111: return 16;
        case 19: case 68: return 12;
        case 24: case 101: return 4;
        default: return target_only(e) ? 8 : 0;
    }
}

// Relies on the caller having refused unknown effects, since any number without a case is read as
// a GUID.
ExecuteLog read_execute_entry(BodyReader& in, uint32_t e) {
    switch (e) {
        case 8: {
            exec::PowerDrain d;
            d.target = in.u64();
            d.amount = in.u32();
            d.power_type = in.u32();
            d.multiplier = in.f32();
            return d;
        }
        case 10: case 62: {
            exec::ValueWithFlag v;
            v.target = in.u64();
            v.amount = in.u32();
            v.flag = in.boolean();
            return v;
        }
        case 30: {
            exec::TwoValues v;
            v.target = in.u64();
            v.first = in.u32();
            v.second = in.u32();
            return v;
        }
        case 19: {
            exec::ExtraAttacks v;
            v.target = in.u64();
            v.count = in.u32();
            return v;
        }
        // Effects 24 and 101 carry an item and no target, hence only four bytes.
        case 24: return exec::CreateItem{in.u32()};
        case 68: {
            exec::Interrupt v;
            v.target = in.u64();
            v.spell = in.u32();
            return v;
        }
        case 101: return exec::FeedPet{in.u32()};
        case 111: {
            exec::DurabilityDamage v;
            v.target = in.u64();
            v.item = in.u32();
            v.slot = in.u32();
            return v;
        }
        default: return exec::TargetOnly{in.u64()};
    }
}

}  // namespace

ParseResult<SpellLogExecute> read_spell_log_execute(wire::ReadCursor& c) {
    BodyReader in(c);
    SpellLogExecute r;
    r.caster = in.packed_guid();
    r.spell = in.u32();
    const uint32_t effects = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // The smallest effect is 8 bytes: its number and a target count of zero.
    r.effects.reserve(reserve_hint(effects, kEffectReserve, in.remaining(), 8));
    for (uint32_t i = 0; i < effects && in.ok(); ++i) {
        ExecuteEffect e;
        e.effect = in.u32();
        const uint32_t targets = in.u32();
        // A short header leaves the loop here, and finish reports it as eof.
        if (!in.ok()) break;
        const size_t size = execute_entry_size(e.effect);
        // Entries carry no length, so those of an unknown effect cannot be stepped over and the
        // message is refused. With no targets there is nothing to step over, and the effect is
        // kept with an empty list.
        if (targets > 0 && size == 0) return refuse(in, fmt::format("SMSG_SPELLLOGEXECUTE: unknown effect {}", e.effect));
        e.entries.reserve(reserve_hint(targets, kListReserve, in.remaining(), size == 0 ? 1 : size));
        for (uint32_t t = 0; t < targets && in.ok(); ++t) e.entries.push_back(read_execute_entry(in, e.effect));
        r.effects.push_back(std::move(e));
    }
    return finish(in, std::move(r));
}

ParseResult<PeriodicAuraLog> read_periodic_aura_log(wire::ReadCursor& c) {
    BodyReader in(c);
    PeriodicAuraLog r;
    r.target = in.packed_guid();
    r.caster = in.packed_guid();
    r.spell = in.u32();
    const uint32_t n = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // the smallest tick is a heal: the aura type and one amount
    r.ticks.reserve(reserve_hint(n, kListReserve, in.remaining(), 8));
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
        const uint32_t type = in.u32();
        // Must come before the switch: a failed read yields type 0, which would be reported as an
        // unknown aura type instead of eof.
        if (!in.ok()) break;
        switch (type) {
            case 3: case 89: {
                tick::Damage d;
                d.amount = in.u32();
                d.school = in.u32();
                d.absorbed = in.u32();
                d.resisted = in.u32();
                r.ticks.emplace_back(d);
                break;
            }
            case 8: case 20: r.ticks.emplace_back(tick::Heal{in.u32()}); break;
            case 21: case 24: {
                tick::Energize e;
                // The power type precedes the amount in both tick forms that have one; the execute
                // log's power drain has them the other way round.
                e.power_type = in.u32();
                e.amount = in.u32();
                r.ticks.emplace_back(e);
                break;
            }
            case 64: {
                tick::PowerDrain d;
                d.power_type = in.u32();
                d.amount = in.u32();
                d.multiplier = in.f32();
                r.ticks.emplace_back(d);
                break;
            }
            // A tick of unknown type has unknown length, so nothing after it could be located.
            default: return refuse(in, fmt::format("SMSG_PERIODICAURALOG: unknown aura type {}", type));
        }
    }
    return finish(in, std::move(r));
}

ParseResult<DamageShield> read_damage_shield(wire::ReadCursor& c) {
    BodyReader in(c);
    DamageShield r;
    r.source = in.u64();
    r.victim = in.u64();
    r.damage = in.u32();
    r.school = in.u32();
    return finish(in, r);
}

ParseResult<SpellDamageLog> read_spell_damage_log(wire::ReadCursor& c) {
    BodyReader in(c);
    SpellDamageLog r;
    r.target = in.packed_guid();
    r.caster = in.packed_guid();
    r.spell = in.u32();
    r.damage = in.u32();
    r.school = in.u8();
    r.absorbed = in.u32();
    r.resisted = in.u32();
    r.flag = in.boolean();
    // This byte and the one after `hit_info` are dropped, yet a body without them is short.
    in.skip(1);
    r.blocked = in.u32();
    r.hit_info = in.u32();
    in.skip(1);
    return finish(in, r);
}

ParseResult<SpellOutcomeLog> read_spell_outcome_log(wire::ReadCursor& c) {
    BodyReader in(c);
    SpellOutcomeLog r;
    r.first = in.u64();
    r.second = in.u64();
    r.spell = in.u32();
    r.value = in.u8();
    return finish(in, r);
}

ParseResult<DispelFailed> read_dispel_failed(wire::ReadCursor& c) {
    BodyReader in(c);
    DispelFailed r;
    r.first = in.u64();
    r.second = in.u64();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // There is no count on the wire; ids fill the rest of the body. Each read takes four bytes, so
    // the loop below ends by itself.
    r.spells.reserve(in.remaining() / 4);
    while (in.remaining() >= 4) r.spells.push_back(in.u32());
    // Passes the 0 to 3 bytes too few for another id: 10 bytes give two ids and skip two. They are
    // not an error.
    in.skip(in.remaining());
    return finish(in, std::move(r));
}

ParseResult<SpellDispelLog> read_spell_dispel_log(wire::ReadCursor& c) {
    BodyReader in(c);
    SpellDispelLog r;
    // Packed GUIDs and a counted list, where read_dispel_failed has plain GUIDs and no count.
    r.first = in.packed_guid();
    r.second = in.packed_guid();
    const uint32_t n = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    r.spells.reserve(reserve_hint(n, kListReserve, in.remaining(), 4));
    for (uint32_t i = 0; i < n && in.ok(); ++i) r.spells.push_back(in.u32());
    return finish(in, std::move(r));
}

ParseResult<SpellInstaKillLog> read_spell_insta_kill_log(wire::ReadCursor& c) {
    BodyReader in(c);
    SpellInstaKillLog r;
    r.target = in.u64();
    r.spell = in.u32();
    return finish(in, r);
}

}  // namespace quarnel_protocol::messages::combat
