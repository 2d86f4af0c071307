/*
 * Parses the server's spell messages: casts, cooldowns, known spells, action buttons and channels.
 * Each reader wraps the cursor in a BodyReader, takes the fields in wire order and passes the
 * result to finish. Cast start and cast go share read_targets and read_ammo, where flag bits
 * decide which fields are present, so one misread flag shifts all that follows. Lists come in two
 * forms: some announce a count, others run to the end of the body and must divide evenly into
 * entries.
 */
#include "quarnel_protocol/messages/spells.hpp"

#include "quarnel_protocol/messages/body_reader.hpp"

namespace quarnel_protocol::messages::spells {

namespace {

// Limits for the up-front reserve only; longer lists are still read in full.
constexpr size_t kSpellReserve = 1024;
constexpr size_t kTargetReserve = 64;

void read_targets(BodyReader& in, SpellCastTargets& t) {
    t.flags = in.u16();
    // Any of the bits 0x0002, 0x0200, 0x0800 and 0x8000 announces one packed GUID, and several of
    // them together still only one.
    if (t.flags & 0x8A02) {
        const uint64_t g = in.packed_guid();
        // The unit bit wins over the game object bit. With 0x0200 or 0x8000 alone the GUID is
        // consumed and dropped.
        if (t.flags & 0x0002) t.unit = g;
        else if (t.flags & 0x0800) t.game_object = g;
    }
    // Again a single GUID for either bit or both, read only to move past it.
    if (t.flags & 0x1010) (void)in.packed_guid();
    if (t.flags & 0x0020) in.skip(12);
    // The order of these tests is the order on the wire. Flags 0x0042, for example, mean a packed
    // GUID for the unit and then the destination; flags 0 mean nothing more after the u16.
    if (t.flags & 0x0040) t.destination = in.vec3();
    if (t.flags & 0x2000) (void)in.cstring();
}

std::optional<uint32_t> read_ammo(BodyReader& in, uint16_t cast_flags) {
    // No flag gives an empty optional, which is not the same as an ammo value of 0.
    if (!(cast_flags & 0x20)) return std::nullopt;
    const uint32_t ammo = in.u32();
    // The second u32 of the ammo block is not kept, but the block is 8 bytes long.
    in.skip(4);
    return ammo;
}

}  // namespace

ParseResult<SpellCastTargets> read_spell_cast_targets(wire::ReadCursor& c) {
    BodyReader in(c);
    SpellCastTargets t;
    read_targets(in, t);
    return finish(in, t);
}

ParseResult<SpellGo> read_spell_go(wire::ReadCursor& c) {
    BodyReader in(c);
    SpellGo r;
    r.cast_object = in.packed_guid();
    r.caster = in.packed_guid();
    r.spell = in.u32();
    r.cast_flags = in.u16();
    const uint8_t hits = in.u8();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // The count is one byte, so 255 is no real limit; 8 is the size of one GUID.
    r.hits.reserve(reserve_hint(hits, 255, in.remaining(), 8));
    for (unsigned i = 0; i < hits && in.ok(); ++i) r.hits.push_back(in.u64());
    // The miss count stands right after the last hit, so it can be found only once the hits have
    // been read in full.
    const uint8_t misses = in.u8();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    r.misses.reserve(reserve_hint(misses, 255, in.remaining(), 9));
    for (unsigned i = 0; i < misses && in.ok(); ++i) {
        SpellMissTarget m;
        m.guid = in.u64();
        m.reason = in.u8();
        // Reason 11 alone brings one more byte, making that entry 10 bytes instead of the 9
        // assumed for the reserve.
        if (m.reason == 11) in.skip(1);
        r.misses.push_back(m);
    }
    read_targets(in, r.targets);
    // The cast flags read near the start decide here, after the targets, whether ammo follows.
    r.ammo = read_ammo(in, r.cast_flags);
    return finish(in, std::move(r));
}

ParseResult<SpellStart> read_spell_start(wire::ReadCursor& c) {
    BodyReader in(c);
    SpellStart r;
    r.cast_object = in.packed_guid();
    r.caster = in.packed_guid();
    r.spell = in.u32();
    r.cast_flags = in.u16();
    r.cast_time_ms = in.u32();
    read_targets(in, r.targets);
    r.ammo = read_ammo(in, r.cast_flags);
    return finish(in, std::move(r));
}

ParseResult<CastResult> read_cast_result(wire::ReadCursor& c) {
    BodyReader in(c);
    CastResult r;
    r.spell = in.u32();
    const uint8_t status = in.u8();
    // Only status 2 carries a reason; any other leaves the defaults of CastResult.
    if (in.ok() && status == 2) {
        r.success = false;
        r.reason = in.u8();
        // The tail varies in length, so it is probed rather than required. With 8 bytes left the
        // first u32 is kept and the second skipped; with none, extra stays unset.
        if (in.remaining() >= 4) r.extra = in.u32();
        if (in.remaining() >= 4) in.skip(4);
    }
    return finish(in, r);
}

ParseResult<InitialSpells> read_initial_spells(wire::ReadCursor& c) {
    BodyReader in(c);
    InitialSpells r;
    in.skip(1);
    const uint16_t spells = in.u16();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // 4 bytes an entry: the spell id and two that are skipped.
    r.spells.reserve(reserve_hint(spells, kSpellReserve, in.remaining(), 4));
    for (unsigned i = 0; i < spells && in.ok(); ++i) {
        r.spells.push_back(in.u16());
        in.skip(2);
    }
    const uint16_t cooldowns = in.u16();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // 14 is three u16 and two u32 values. This second count lies behind the spell list, so it gets
    // a check of its own.
    r.cooldowns.reserve(reserve_hint(cooldowns, kSpellReserve, in.remaining(), 14));
    for (unsigned i = 0; i < cooldowns && in.ok(); ++i) {
        SpellCooldown cd;
        cd.spell = in.u16();
        cd.item = in.u16();
        cd.category = in.u16();
        cd.cooldown_ms = in.u32();
        cd.category_cooldown_ms = in.u32();
        r.cooldowns.push_back(cd);
    }
    return finish(in, std::move(r));
}

ParseResult<ActionButtons> read_action_buttons(wire::ReadCursor& c) {
    BodyReader in(c);
    // The body has no count: its length gives the number of words, so a length that is not a
    // multiple of 4 is refused.
    if (in.remaining() % 4 != 0) {
        in.fail();
        return std::unexpected(ParseError::eof());
    }
    // Slots end at 255: every word from there on lands on the last slot. The frame's size bounds
    // the word count.
    const size_t words = in.remaining() / 4;
    ActionButtons r;
    r.buttons.reserve(std::min<size_t>(words, 144));
    for (size_t i = 0; i < words; ++i) {
        const uint32_t w = in.u32();
        // A zero word is an empty slot. It is left out of the result, but i still advances, so the
        // buttons after it keep their slot numbers.
        if (w == 0) continue;
        // The low 24 bits are the action and the top 8 the type: 0x01000085 gives action 0x85 and
        // type 1.
        r.buttons.push_back(ActionButton{w & 0xFFFFFF, uint8_t(std::min(i, kMaxActionSlot)), uint8_t(w >> 24)});
    }
    return finish(in, std::move(r));
}

ParseResult<LearnedSpell> read_learned_spell(wire::ReadCursor& c) {
    BodyReader in(c);
    // The wire value is a u32 of which the low half is kept: 0x00010005 becomes 5. The removed
    // spell below is a plain u16.
    LearnedSpell r{uint16_t(in.u32() & 0xFFFF)};
    return finish(in, r);
}

ParseResult<RemovedSpell> read_removed_spell(wire::ReadCursor& c) {
    BodyReader in(c);
    RemovedSpell r{in.u16()};
    return finish(in, r);
}

ParseResult<SupercededSpell> read_superceded_spell(wire::ReadCursor& c) {
    BodyReader in(c);
    SupercededSpell r;
    r.old_spell = in.u16();
    r.new_spell = in.u16();
    return finish(in, r);
}

ParseResult<ItemCooldown> read_item_cooldown(wire::ReadCursor& c) {
    BodyReader in(c);
    ItemCooldown r;
    r.item = in.u64();
    r.spell = in.u32();
    return finish(in, r);
}

ParseResult<SpellCooldowns> read_spell_cooldown(wire::ReadCursor& c) {
    BodyReader in(c);
    SpellCooldowns r;
    r.caster = in.u64();
    // After the caster the pairs run to the end of the body, 8 bytes each, so a remainder means a
    // cut or misaligned list.
    if (!in.ok() || in.remaining() % 8 != 0) {
        in.fail();
        return std::unexpected(ParseError::eof());
    }
    r.cooldowns.reserve(in.remaining() / 8);
    while (!in.at_end()) {
        // Read into a local first: C++ does not fix the order in which arguments are evaluated, so
        // two reads inside emplace_back could swap spell and cooldown.
        const uint32_t spell = in.u32();
        r.cooldowns.emplace_back(spell, in.u32());
    }
    return finish(in, std::move(r));
}

ParseResult<CooldownEvent> read_cooldown_event(wire::ReadCursor& c) {
    BodyReader in(c);
    CooldownEvent r;
    // Spell before GUID, the reverse of read_item_cooldown.
    r.spell = in.u32();
    r.guid = in.u64();
    return finish(in, r);
}

ParseResult<UpdateAuraDuration> read_update_aura_duration(wire::ReadCursor& c) {
    BodyReader in(c);
    UpdateAuraDuration r;
    r.slot = in.u8();
    r.duration_ms = in.u32();
    return finish(in, r);
}

ParseResult<ChannelStart> read_channel_start(wire::ReadCursor& c) {
    BodyReader in(c);
    ChannelStart r;
    r.spell = in.u32();
    r.duration_ms = in.u32();
    return finish(in, r);
}

ParseResult<ChannelUpdate> read_channel_update(wire::ReadCursor& c) {
    BodyReader in(c);
    ChannelUpdate r{in.u32()};
    return finish(in, r);
}

ParseResult<CooldownCheat> read_cooldown_cheat(wire::ReadCursor& c) {
    BodyReader in(c);
    CooldownCheat r{in.u64()};
    return finish(in, r);
}

ParseResult<SpellDelayed> read_spell_delayed(wire::ReadCursor& c) {
    BodyReader in(c);
    SpellDelayed r;
    r.caster = in.u64();
    r.delay_ms = in.u32();
    return finish(in, r);
}

ParseResult<SpellModifier> read_set_spell_modifier(wire::ReadCursor& c, bool percent) {
    BodyReader in(c);
    SpellModifier r;
    r.effect_index = in.u8();
    r.operation = in.u8();
    r.value = in.i32();
    // Not part of the body: the caller knows from the message which kind of modifier it is and
    // passes that in.
    r.percent = percent;
    return finish(in, r);
}

ParseResult<SpellChainTargets> read_spell_chain_targets(wire::ReadCursor& c) {
    BodyReader in(c);
    SpellChainTargets r;
    r.caster = in.u64();
    r.spell = in.u32();
    const uint32_t n = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // 8 bytes a GUID. The loop below stops at the first failed read, whatever count was announced.
    r.targets.reserve(reserve_hint(n, kTargetReserve, in.remaining(), 8));
    for (uint32_t i = 0; i < n && in.ok(); ++i) r.targets.push_back(in.u64());
    return finish(in, std::move(r));
}

}  // namespace quarnel_protocol::messages::spells
