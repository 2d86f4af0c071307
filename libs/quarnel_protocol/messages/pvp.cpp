/*
 * Decodes the bodies of pet, stable, duel, honour and battleground messages into plain records.
 * Each public reader wraps the cursor in a BodyReader, takes the fields in wire order and hands
 * reader and record to finish, which makes the result. Read errors gather in the reader's state,
 * so counted loops test ok() on every pass, and several readers return an end-of-input error
 * themselves when a count cannot be read. The order of the reads is the format: moving one shifts
 * every field after it.
 */
#include "quarnel_protocol/messages/pvp.hpp"

#include "quarnel_protocol/messages/body_reader.hpp"

namespace quarnel_protocol::messages::pvp {

namespace {
// These limits are only given to reserve_hint. The loops still run to the count on the wire, so a
// longer list is kept whole, at the cost of further allocations.
constexpr size_t kRowReserve = 80;
constexpr size_t kInstanceReserve = 64;
constexpr size_t kStableReserve = 3;
// The cooldown block comes in two layouts, told apart only by the bytes left: 14-byte entries
// after a pad byte when they fill the body exactly, else 12-byte entries. False when not even the
// count byte is there; a short entry shows in the reader's state.
bool read_cooldown_block(BodyReader& in, std::vector<PetSpellCooldown>& out) {
    // Measured before the count byte is taken, so the total includes it. With n = 2 the wide form
    // is 1 + 1 + 28 = 30 bytes and the narrow one 1 + 24 = 25. Reading the count first would put
    // the comparison below off by one.
    const uint64_t left = in.remaining();
    const uint8_t n = in.u8();
    if (!in.ok()) return false;
    const bool wide = left == uint64_t(n) * 14 + 2;
    if (wide) in.skip(1);
    out.reserve(reserve_hint(n, 255, in.remaining(), wide ? 14 : 12));
    for (unsigned i = 0; i < n && in.ok(); ++i) {
        PetSpellCooldown cd;
        // Only the spell id differs in width: 4 + 2 + 4 + 4 makes 14 bytes, 2 + 2 + 4 + 4 makes
        // 12.
        cd.spell = wide ? in.u32() : in.u16();
        cd.category = in.u16();
        cd.cooldown_ms = in.u32();
        cd.category_cooldown_ms = in.u32();
        out.push_back(cd);
    }
    return true;
}

}  // namespace

ParseResult<PetCastFailed> read_pet_cast_failed(wire::ReadCursor& c) {
    BodyReader in(c);
    PetCastFailed r;
    r.spell = in.u32();
    // The reason byte follows only a status of 2. With any other status the body ends after five
    // bytes and reason stays empty.
    if (in.u8() == 2 && in.ok()) r.reason = in.u8();
    return finish(in, r);
}

ParseResult<DuelRequested> read_duel_requested(wire::ReadCursor& c) {
    BodyReader in(c);
    DuelRequested r;
    r.flag_object = in.u64();
    r.requester = in.u64();
    return finish(in, r);
}

ParseResult<DuelComplete> read_duel_complete(wire::ReadCursor& c) {
    BodyReader in(c);
    DuelComplete r{in.boolean()};
    return finish(in, r);
}

ParseResult<DuelWinner> read_duel_winner(wire::ReadCursor& c) {
    BodyReader in(c);
    DuelWinner r;
    r.flag = in.boolean();
    r.first = in.cstring();
    r.second = in.cstring();
    return finish(in, std::move(r));
}

ParseResult<PetTameFailure> read_pet_tame_failure(wire::ReadCursor& c) {
    BodyReader in(c);
    PetTameFailure r{in.u8()};
    return finish(in, r);
}

ParseResult<PetSpells> read_pet_spells(wire::ReadCursor& c) {
    BodyReader in(c);
    PetSpells r;
    // the GUID alone is a complete answer (no pet)
    const bool guid_only = in.remaining() == 8;
    // guid_only had to be worked out before this read, since the read uses up the eight bytes it
    // tests for.
    r.pet = in.u64();
    if (guid_only) return finish(in, std::move(r));
    r.first_word = in.u32();
    r.second_word = in.u32();
    // The bar has a fixed ten slots and no count, 40 bytes in all, so the spell count sits 56
    // bytes into the body.
    for (auto& slot : r.action_bar) slot.raw = in.u32();
    const uint8_t spells = in.u8();
    // Stops here so that neither the reserve nor the loop works from a count that was never read.
    if (!in.ok()) return std::unexpected(ParseError::eof());
    r.spells.reserve(reserve_hint(spells, 255, in.remaining(), 4));
    for (unsigned i = 0; i < spells && in.ok(); ++i) r.spells.push_back(PetActionEntry{in.u32()});
    // Must stay the last block read: its layout is worked out from the bytes left, so anything
    // after it would upset the choice.
    if (!read_cooldown_block(in, r.cooldowns)) return std::unexpected(ParseError::eof());
    return finish(in, std::move(r));
}

ParseResult<BattlefieldList> read_battlefield_list(wire::ReadCursor& c) {
    BodyReader in(c);
    BattlefieldList r;
    r.battlemaster = in.u64();
    r.map = in.u32();
    r.bracket = in.u8();
    const uint32_t n = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    r.instances.reserve(reserve_hint(n, kInstanceReserve, in.remaining(), 4));
    // The count is a full 32-bit value from the wire. Testing ok() ends the loop soon after the
    // body runs out, however large the count is.
    for (uint32_t i = 0; i < n && in.ok(); ++i) r.instances.push_back(in.u32());
    return finish(in, std::move(r));
}

ParseResult<ListStabledPets> read_list_stabled_pets(wire::ReadCursor& c) {
    BodyReader in(c);
    ListStabledPets r;
    r.stable_master = in.u64();
    // The number of pets comes before the number of slots; the two are separate values.
    const uint8_t n = in.u8();
    r.slots = in.u8();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // 18 is the smallest entry: four 4-byte numbers, the slot byte and the terminator of an empty
    // name.
    r.pets.reserve(reserve_hint(n, kStableReserve, in.remaining(), 18));
    for (unsigned i = 0; i < n && in.ok(); ++i) {
        StabledPet p;
        p.number = in.u32();
        p.entry = in.u32();
        p.level = in.u32();
        p.name = in.cstring();
        p.loyalty = in.u32();
        const uint8_t slot = in.u8();
        // Shifts the wire slot down by one and holds 0 at 0, so that it does not wrap to 255. Wire
        // values 0, 1, 2, 3 become 0, 0, 1, 2.
        p.slot = slot == 0 ? 0 : uint8_t(slot - 1);
        r.pets.push_back(std::move(p));
    }
    return finish(in, std::move(r));
}

ParseResult<StableResult> read_stable_result(wire::ReadCursor& c) {
    BodyReader in(c);
    StableResult r{in.u8()};
    return finish(in, r);
}

ParseResult<PvpCredit> read_pvp_credit(wire::ReadCursor& c) {
    BodyReader in(c);
    PvpCredit r;
    // The wire order is honour, victim, rank, which is not the order of the record's members.
    r.honour = in.u32();
    r.victim = in.u64();
    r.rank = in.u32();
    return finish(in, r);
}

ParseResult<DuelCountdown> read_duel_countdown(wire::ReadCursor& c) {
    BodyReader in(c);
    // Integer division drops the remainder: 3000 gives 3, 2999 gives 2 and 999 gives 0.
    DuelCountdown r{in.u32() / 1000};
    return finish(in, r);
}

ParseResult<BattlefieldStatus> read_battlefield_status(wire::ReadCursor& c) {
    BodyReader in(c);
    BattlefieldStatus r;
    r.queue_slot = in.u32();
    r.map = in.u32();
    // A map of 0 ends the message after two words, leaving the other fields at their defaults. The
    // same exit serves a failed read, which finish gets to see through the reader.
    if (!in.ok() || r.map == 0) return finish(in, r);
    r.bracket = in.u8();
    r.instance = in.u32();
    r.status = in.u32();
    switch (r.status) {
        case 1: {
            // Reading the first value into a local keeps the pair in wire order.
            const uint32_t a = in.u32();
            r.queued_times = std::pair{a, in.u32()};
            break;
        }
        case 2: r.join_time = in.u32(); break;
        case 3: {
            const uint32_t a = in.u32();
            r.running_times = std::pair{a, in.u32()};
            break;
        }
        // Other statuses carry no times, so all three optionals stay empty.
        default: break;
    }
    return finish(in, r);
}

ParseResult<InspectHonorStats> read_inspect_honor_stats(wire::ReadCursor& c) {
    BodyReader in(c);
    InspectHonorStats r;
    r.player = in.u64();
    r.first_byte = in.u8();
    r.first_word = in.u32();
    // Fixed arrays with no counts: six 2-byte and then six 4-byte values, which makes the whole
    // body 50 bytes.
    for (auto& v : r.shorts) v = in.u16();
    for (auto& v : r.words) v = in.u32();
    r.last_byte = in.u8();
    return finish(in, r);
}

ParseResult<PvpLogData> read_pvp_log_data(wire::ReadCursor& c) {
    BodyReader in(c);
    PvpLogData r;
    r.finished = in.boolean();
    // The winner byte is on the wire only when the finished flag is set; reading it regardless
    // would shift the row count by a byte.
    if (r.finished) r.winner = in.u8();
    const uint32_t n = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // 32 is a row without statistics: 8 for the GUID, 20 for five values, 4 for the statistics
    // count.
    r.rows.reserve(reserve_hint(n, kRowReserve, in.remaining(), 32));
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
        PvpLogRow row;
        row.player = in.u64();
        for (auto& v : row.values) v = in.u32();
        const uint32_t k = in.u32();
        // A row cut short before its statistics count is dropped, and the failed state is left for
        // finish.
        if (!in.ok()) break;
        row.statistics.reserve(reserve_hint(k, kMaxStoredStatistics, in.remaining(), 4));
        // Reads all k values but stores the first eight. With k = 10 the last two are read and
        // dropped, so that the next row starts at the right byte.
        for (uint32_t s = 0; s < k && in.ok(); ++s) {
            const uint32_t v = in.u32();
            if (s < kMaxStoredStatistics) row.statistics.push_back(v);
        }
        r.rows.push_back(std::move(row));
    }
    return finish(in, std::move(r));
}

ParseResult<BattlefieldPositions> read_battlefield_positions(wire::ReadCursor& c) {
    BodyReader in(c);
    BattlefieldPositions r;
    // One 16-byte entry, shared by the list and the optional carrier so that both are read alike.
    auto position = [&] {
        BattlefieldPosition p;
        p.guid = in.u64();
        p.x = in.f32();
        p.y = in.f32();
        return p;
    };
    const uint32_t n = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    r.positions.reserve(reserve_hint(n, kMaxStoredPositions, in.remaining(), 16));
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
        const BattlefieldPosition p = position();
        // Entries past the limit are still read, because the carrier flag comes after the whole
        // list.
        if (i < kMaxStoredPositions) r.positions.push_back(p);
    }
    // A non-zero byte announces one more entry, kept apart from the list and not subject to its
    // limit.
    if (in.u8() != 0) r.carrier = position();
    return finish(in, std::move(r));
}

ParseResult<PetDismissSound> read_pet_dismiss_sound(wire::ReadCursor& c) {
    BodyReader in(c);
    PetDismissSound r;
    r.sound = in.u32();
    r.position = in.vec3();
    return finish(in, r);
}

}  // namespace quarnel_protocol::messages::pvp
