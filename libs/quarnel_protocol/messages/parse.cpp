/*
 * Turns the opcode and body of one server message into a ServerPacket or a ParseError. Each
 * parse_server call ends in dispatch, where one switch picks the reader by opcode. Small bodies
 * are read in place through a BodyReader and checked by done; larger ones go to readers in other
 * namespaces, whose results wrap puts into a packet. Compressed bodies pass through inflate_body,
 * and compressed moves call dispatch again for each record with the same Budget, so nested data
 * shares one output limit. An opcode without a reader gives an Unparsed packet, not an error.
 */
#include "quarnel_protocol/messages/parse.hpp"

#include <zlib.h>

#include <fmt/format.h>

#include "quarnel_protocol/messages/body_reader.hpp"
#include "quarnel_protocol/messages/social.hpp"
#include "quarnel_protocol/messages/guild.hpp"
#include "quarnel_protocol/messages/gossip.hpp"
#include "quarnel_protocol/messages/quest.hpp"
#include "quarnel_protocol/messages/mail.hpp"
#include "quarnel_protocol/messages/loot.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_protocol/messages/group.hpp"
#include "quarnel_protocol/messages/pvp.hpp"
#include "quarnel_protocol/messages/spells.hpp"
#include "quarnel_protocol/messages/combat.hpp"
#include "quarnel_protocol/messages/opcode_names.hpp"

namespace quarnel_protocol::messages::parse {

namespace {

using packet::PacketKind;
using K = PacketKind;
using movement::SpeedKind;

// Counts bytes, not moves: inflate_body caps its first reservation with it, for object updates and
// moves alike. The output may still grow past it, up to the frame's allowance.
constexpr size_t kMaxMovesReserve = 65536;
// Caps only the space reserved up front. The count byte can ask for up to 255 characters, and
// read_char_enum still tries to read them all.
constexpr size_t kMaxCharactersReserve = 10;
// The bytes one character is taken to need at least. It goes to reserve_hint together with the
// bytes left in the body and has no part in the parsing itself.
constexpr size_t kMinCharacterWire = 160;
// The same kind of cap for the two faction lists read by counted; a longer list makes the vector
// grow while it is read.
constexpr size_t kMaxEntriesReserve = 64;

// What is left of the frame's inflate allowance, shared by nested records.
struct Budget {
    // Only inflate_body lowers this, by what each stream really produced. The struct is passed by
    // reference all the way down, because a copy would give each nested record a full allowance
    // again.
    size_t left = kMaxInflatedPerFrame;
};

// Declared ahead because compressed_moves and dispatch call each other. The recursion stays
// shallow, as compressed_moves refuses a record that is itself a list of compressed moves.
ParseResult<ServerPacket> dispatch(uint16_t opcode, wire::ReadCursor& c, uint64_t& inner_unread, Budget& budget);

// Closes a body that was read through a BodyReader. Most reads before it are not checked one by
// one, so this single test of in.ok() is what turns a short body into an error. Code that acts on
// a value midway, such as creature_query, tests in.ok() earlier as well.
template <class T>
ParseResult<ServerPacket> done(BodyReader& in, PacketKind kind, T record) {
    if (!in.ok()) return std::unexpected(ParseError::eof());
    return ServerPacket(kind, std::move(record));
}

// Connects the readers of the other namespaces, which report their own errors, to a packet. An
// error passes through unchanged, and a record is moved into the packet, not copied.
template <class T>
ParseResult<ServerPacket> wrap(ParseResult<T> r, PacketKind kind) {
    if (!r) return std::unexpected(std::move(r.error()));
    return ServerPacket(kind, std::move(*r));
}

// Serves error texts only, so an opcode without a name gives "?" and does not fail.
std::string opcode_label(uint16_t opcode) {
    return std::string(opcode_names::opcode_name(opcode).value_or("?"));
}

ParseResult<ServerPacket> read_auth_response(BodyReader& in) {
    AuthResponse r;
    r.result = in.u8();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // Only these two results carry more fields. With another result the bytes that follow stay
    // unread in the cursor and count as the message's tail.
    if (r.result == 0x0C || r.result == 0x1B) {
        // The block takes nine bytes, five skipped and a u32, but it is entered from five bytes
        // on. With 5 to 8 bytes left the u32 read fails, and done reports the end of the input.
        if (in.remaining() > 4) {
            in.skip(5);
            r.billing_rested = in.u32();
        }
        if (r.result == 0x1B) {
            // With 13 bytes left after the result, nine went to the block above and the last four
            // are the queue position. With just 4 left that block was passed over, so those four
            // are the position. A rest of 0 to 3 bytes is skipped, and queue_position keeps its
            // default.
            if (in.remaining() >= 4) r.queue_position = in.u32();
            else in.skip(in.remaining());
        }
    }
    return done(in, K::AuthResponse, std::move(r));
}

// The count is taken through in and the characters through c, so this relies on both moving over
// the same bytes: the first Character::read has to start right behind the count. A count of 0
// gives an empty list, not an error.
ParseResult<ServerPacket> read_char_enum(wire::ReadCursor& c) {
    BodyReader in(c);
    const uint8_t n = in.u8();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    packet::CharEnum list;
    list.characters.reserve(reserve_hint(n, kMaxCharactersReserve, c.remaining(), kMinCharacterWire));
    for (unsigned i = 0; i < n; ++i) {
        auto ch = roster::Character::read(c);
        // One character that cannot be read fails the whole message; those read before it are
        // dropped with the local list.
        if (!ch) return std::unexpected(std::move(ch.error()));
        list.characters.push_back(std::move(*ch));
    }
    return ServerPacket(K::CharEnum, std::move(list));
}

// A compressed body: the u32 size the sender declares for the inflated data, then one zlib stream.
// The declared size is the sender's word and only sizes the first reservation; what limits the
// output is the frame's inflate allowance, which the inflated bytes are taken from.
ParseResult<std::vector<uint8_t>> inflate_body(wire::ReadCursor& c, Budget& budget) {
    BodyReader in(c);
    const uint32_t declared = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // Passes the allowance as it stands now, so a second stream in the same frame may produce only
    // what the first left over. The declared size is cut down first: a claim of 4000000 asks for a
    // reservation of 65536 bytes.
    auto inflated = inflate_stream(c.rest(), budget.left, std::min<size_t>(declared, kMaxMovesReserve));
    if (!inflated) return std::unexpected(std::move(inflated.error()));
    // Cannot wrap below zero, because inflate_stream fails before it would return more than the
    // limit it was given.
    budget.left -= inflated->first.size();
    (void)c.take(inflated->second);
    // The take above moved c past the compressed bytes that zlib used. What follows the stream
    // therefore stays in c, where parse_server_with_tail can count it.
    return std::move(inflated->first);
}

// Inflates the body, then reads the objects through a cursor over the inflated bytes. The result
// has the same kind and record as the uncompressed opcode 0x0A9, so a receiver needs no second
// path.
ParseResult<ServerPacket> read_compressed_update(wire::ReadCursor& c, uint64_t& inner_unread, Budget& budget) {
    auto inflated = inflate_body(c, budget);
    if (!inflated) return std::unexpected(std::move(inflated.error()));
    wire::ReadCursor inner(*inflated);
    auto blocks = update_object::read_update_object(inner);
    if (!blocks) return std::unexpected(std::move(blocks.error()));
    // c cannot show how much of the inflated data was left over, so that count travels out
    // separately. It is set only on success; on the error paths the caller's value stays.
    inner_unread = inner.remaining();
    return ServerPacket(K::UpdateObject, packet::UpdateObject{std::move(*blocks)});
}

// Each record is a size byte, a u16 opcode and a body. The size counts the opcode but not itself:
// a size of 10 means 8 body bytes and 11 bytes for the whole record. One bad record fails the
// whole list, and an empty inflated body gives an empty list.
ParseResult<std::vector<ServerPacket>> compressed_moves(wire::ReadCursor& c, Budget& budget) {
    auto inflated = inflate_body(c, budget);
    if (!inflated) return std::unexpected(std::move(inflated.error()));
    const std::vector<uint8_t>& data = *inflated;
    std::vector<ServerPacket> out;
    size_t pos = 0;
    while (pos < data.size()) {
        const size_t left = data.size() - pos;
        // The size byte and the opcode must both be there before they are indexed. One or two
        // stray bytes after the last record are therefore an error.
        if (left < 3) return std::unexpected(ParseError::eof());
        const uint8_t size = data[pos];
        // Low byte first: the bytes DD 00 give 0x0DD. The uint8_t operands are promoted to int
        // before the shift, so the high byte is not lost.
        const uint16_t opcode = uint16_t(data[pos + 1] | data[pos + 2] << 8);
        // Sizes 0 and 1 cannot hold the opcode, and without this test the subtraction below would
        // wrap to a huge size_t.
        if (size < 2) return std::unexpected(ParseError::invalid(fmt::format("compressed-moves record size {} < 2", size)));
        const size_t want = size_t(size) - 2;
        // left is at least 3 here, so left - 3 cannot wrap. The comparison keeps subspan within
        // the data: with 20 bytes left, a record may want 17 at most.
        if (want > left - 3)
            return std::unexpected(ParseError{ParseError::Kind::UnexpectedEof,
                                              fmt::format("compressed-moves record {:#06x} wants {}B, {}B left", opcode,
                                                          want, left - 3)});
        // Opcode 0x2FB is the only way from dispatch back into this function, so refusing it
        // bounds the recursion. A compressed object update (0x1F6) is still accepted as a record
        // and draws on the same budget.
        if (opcode == 0x2FB)
            return std::unexpected(ParseError::invalid("compressed-moves nested inside compressed-moves"));
        // The record gets a cursor over its own bytes only, so its reader cannot run into the next
        // record. The cursor is a view into data, which has to stay unchanged until dispatch
        // returns.
        wire::ReadCursor rec(std::span<const uint8_t>(data).subspan(pos + 3, want));
        uint64_t ignored = 0;
        auto p = dispatch(opcode, rec, ignored, budget);
        // Keeps the kind of the inner error, so a caller can still tell a short record from a
        // malformed one; only the text gains the opcode and its name.
        if (!p)
            return std::unexpected(ParseError{p.error().kind, fmt::format("compressed-moves record {:#06x} ({}): {}", opcode,
                                                                         opcode_label(opcode), p.error().text)});
        out.push_back(std::move(*p));
        // Moves on by the stated size, not by what the reader used. A reader that leaves bytes
        // behind does not disturb the next record, and those bytes are not reported.
        pos += 3 + want;
    }
    return out;
}

// dispatch calls this for six opcodes, and the default stands for the sixth, 0x2DE. An opcode
// added to that case line but not here would be taken for a turn rate.
SpeedKind force_kind(uint16_t op) {
    switch (op) {
        case 0x2DA: return SpeedKind::Walk;
        case 0x0E2: return SpeedKind::Run;
        case 0x0E4: return SpeedKind::RunBack;
        case 0x0E6: return SpeedKind::Swim;
        case 0x2DC: return SpeedKind::SwimBack;
        default: return SpeedKind::TurnRate;
    }
}
// The same scheme for 0x2FE to 0x303, where the default stands for 0x303. These numbers do not
// follow the order of SpeedKind: walking is 0x301, behind swimming at 0x300.
SpeedKind spline_kind(uint16_t op) {
    switch (op) {
        case 0x301: return SpeedKind::Walk;
        case 0x2FE: return SpeedKind::Run;
        case 0x2FF: return SpeedKind::RunBack;
        case 0x300: return SpeedKind::Swim;
        case 0x302: return SpeedKind::SwimBack;
        default: return SpeedKind::TurnRate;
    }
}
// The default stands for 0x0D8. Each of the three functions answers TurnRate for an opcode of
// another family, so each must be paired with the reader of its own family.
SpeedKind move_set_kind(uint16_t op) {
    switch (op) {
        case 0x0D1: return SpeedKind::Walk;
        case 0x0CD: return SpeedKind::Run;
        case 0x0CF: return SpeedKind::RunBack;
        case 0x0D3: return SpeedKind::Swim;
        case 0x0D5: return SpeedKind::SwimBack;
        default: return SpeedKind::TurnRate;
    }
}

// The kind and the direction come from the opcode through the caller; the body gives only the guid
// and then the counter.
ParseResult<ServerPacket> move_toggle(BodyReader& in, MoveToggleKind kind, bool on) {
    MoveToggle t;
    t.guid = in.packed_guid();
    t.counter = in.u32();
    t.kind = kind;
    t.on = on;
    return done(in, K::MoveToggle, t);
}
// The spline form has no counter, which is why it has a record and a packet kind of its own.
// Reading one here would ask for four bytes that this message does not carry.
ParseResult<ServerPacket> spline_toggle(BodyReader& in, MoveToggleKind kind, bool on) {
    SplineMoveToggle t;
    t.guid = in.packed_guid();
    t.kind = kind;
    t.on = on;
    return done(in, K::SplineMoveToggle, t);
}

ParseResult<ServerPacket> creature_query(BodyReader& in) {
    CreatureQueryResponse r;
    r.entry = in.u32();
    // The entry chooses the branch below, so a failed read has to be caught before its value is
    // used.
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // The top bit marks an answer that ends after the entry. The bit is cleared and the other
    // fields keep their defaults: 0x800004D2 becomes entry 0x4D2, which is 1234.
    if (r.entry & 0x80000000u) {
        r.entry &= 0x7FFFFFFFu;
        return ServerPacket(K::CreatureQueryResponse, std::move(r));
    }
    r.name = in.cstring();
    // Three more strings lie between the name and the subname. A string's end is found only by
    // reading it, so they are read and dropped; leaving one out would shift each field after it.
    for (int i = 0; i < 3; ++i) (void)in.cstring();
    r.subname = in.cstring();
    r.type_flags = in.u32();
    r.creature_type = in.u32();
    r.family = in.u32();
    r.rank = in.u32();
    // No field of the record keeps these eight bytes, but they have to be passed to reach
    // display_id.
    in.skip(8);
    r.display_id = in.u32();
    r.civilian = in.boolean();
    r.racial_leader = in.boolean();
    return done(in, K::CreatureQueryResponse, std::move(r));
}

ParseResult<ServerPacket> text_emote(BodyReader& in) {
    TextEmote r;
    r.guid = in.u64();
    r.text_emote = in.u32();
    in.skip(4);
    const uint32_t n = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // n is the sender's word. The test must come before take, whose result is dereferenced below
    // without a check of its own.
    if (n > in.remaining()) {
        in.fail();
        return std::unexpected(ParseError::eof());
    }
    auto bytes = in.cursor().take(n);
    auto span = *bytes;
    // The n bytes may include a closing zero, so the name ends at the first one: five bytes that
    // hold Anna and a zero give a name of four. Without a zero all n bytes are used, and n = 0
    // gives an empty name.
    size_t len = 0;
    while (len < span.size() && span[len] != 0) ++len;
    r.name = wire::utf8_lossy(span.first(len));
    return ServerPacket(K::TextEmote, std::move(r));
}

// Reads a u32 count and then that many entries through read_entry. It serves two record types
// whose lists have different member names, and if constexpr picks the member at compile time. A
// record other than InitializeFactions must have a vector called standings.
template <class Entry, class Record, class ReadEntry>
ParseResult<ServerPacket> counted(BodyReader& in, PacketKind kind, size_t entry_wire, ReadEntry read_entry) {
    const uint32_t n = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    Record r;
    // The lambda returns a reference to the vector inside r, so filling list fills the record that
    // is handed to done.
    auto& list = [&]() -> std::vector<Entry>& {
        if constexpr (std::is_same_v<Record, InitializeFactions>) return r.factions;
        else return r.standings;
    }();
    list.reserve(reserve_hint(n, kMaxEntriesReserve, in.remaining(), entry_wire));
    // Testing in.ok() in each round ends the loop soon after the body runs out, however large n
    // is. The entry that was cut short is pushed as well, but done then drops the whole record.
    for (uint32_t i = 0; i < n && in.ok(); ++i) list.push_back(read_entry());
    return done(in, kind, std::move(r));
}

// in and c stand for one position in the body, so a case may use either. A case that reads through
// in and then hands c to another reader tests in.ok() in between. The cases are grouped mostly by
// subject; their order has no effect, and a repeated number would not compile.
ParseResult<ServerPacket> dispatch(uint16_t opcode, wire::ReadCursor& c, uint64_t& inner_unread, Budget& budget) {
    BodyReader in(c);
    switch (opcode) {
        // The read is an argument of done, so it has taken place before done tests in.ok(). The
        // other one-field messages rely on the same order.
        case 0x03A: return done(in, K::CharCreate, CharCreate{in.u8()});
        case 0x03B: return read_char_enum(c);
        case 0x03C: return done(in, K::CharDelete, CharDelete{in.u8()});
        case 0x03E: {
            // Braces fix the evaluation from left to right, so the u32, the vector and the float
            // are read in the order of the body. As arguments in round brackets they could be read
            // in another order.
            WorldLocation w{in.u32(), in.vec3(), in.f32()};
            return done(in, K::NewWorld, w);
        }
        case 0x03F: {
            TransferPending t;
            t.map = in.u32();
            // The pair is optional: a body that ends after the map leaves t.transport empty. Once
            // one more byte is there, both numbers have to be, so 1 to 7 bytes left end in an
            // error.
            if (in.ok() && in.remaining() > 0) {
                const uint32_t a = in.u32();
                const uint32_t b = in.u32();
                t.transport = std::pair{a, b};
            }
            return done(in, K::TransferPending, t);
        }
        case 0x040: return done(in, K::TransferAborted, TransferAborted{in.u8()});
        case 0x041: return done(in, K::CharacterLoginFailed, CharacterLoginFailed{in.u8()});
        case 0x042: {
            // Date and time are packed into one u32: the minute in bits 0 to 5, the hour in 6 to
            // 10, the day in 14 to 19, the month in 20 to 23 and the year in 24 to 28. 0x0652439E
            // gives 14:30, day 9, month 5, year 6.
            const uint32_t t = in.u32();
            LoginSetTimeSpeed r;
            r.minute = uint8_t(t & 0x3F);
            r.hour = uint8_t((t >> 6) & 0x1F);
            const uint32_t day = (t >> 14) & 0x3F, month = (t >> 20) & 0xF, year = (t >> 24) & 0x1F;
            // Counts each month as 31 days and each year as 12 * 31 = 372. Year 6, month 5, day 9
            // give 2232 + 155 + 9 = 2396. The number serves to order dates; differences across a
            // month's end are not real day counts.
            r.day_number = year * 372 + month * 31 + day;
            r.speed = in.f32();
            return done(in, K::LoginSetTimeSpeed, r);
        }
        case 0x04C: {
            LogoutResponse r;
            r.reason = in.u32();
            r.instant = in.boolean();
            return done(in, K::LogoutResponse, r);
        }
        // A message without fields makes a packet of just its kind. The body is not looked at, so
        // bytes that arrive anyway stay in c and show up as tail.
        case 0x04D: return ServerPacket(K::LogoutComplete);
        case 0x04F: return ServerPacket(K::LogoutCancelAck);
        case 0x051: {
            NameQueryResponse r;
            r.guid = in.u64();
            r.name = in.cstring();
            (void)in.cstring();
            // The string read just above lies between the name and the race. It is dropped, but
            // without that read the race would be taken from its text.
            r.race = in.u32();
            r.gender = in.u32();
            r.class_ = in.u32();
            return done(in, K::NameQueryResponse, std::move(r));
        }
        case 0x053: {
            PetNameQueryResponse r;
            r.pet_number = in.u32();
            r.name = in.cstring();
            // The four bytes after the name are not kept. Skipping them keeps them out of the tail
            // count and makes a body that lacks them an error.
            in.skip(4);
            return done(in, K::PetNameQueryResponse, std::move(r));
        }
        case 0x061: return creature_query(in);
        case 0x074: return done(in, K::GroupDecline, GroupDecline{in.cstring()});
        case 0x077: return ServerPacket(K::GroupUninvite);
        case 0x079: return done(in, K::GroupSetLeader, GroupSetLeader{in.cstring()});
        case 0x07C: return ServerPacket(K::GroupDestroyed);
        case 0x0A9: {
            // Reads from c itself, so what the reader leaves behind is seen by c.remaining() and
            // inner_unread is not needed.
            auto blocks = update_object::read_update_object(c);
            if (!blocks) return std::unexpected(std::move(blocks.error()));
            return ServerPacket(K::UpdateObject, packet::UpdateObject{std::move(*blocks)});
        }
        case 0x0AA: return done(in, K::DestroyObject, DestroyObject{in.u64()});
        case 0x0C7: {
            MoveTeleportAck r;
            r.guid = in.packed_guid();
            r.counter = in.u32();
            // Must pass before c is handed on, because after a failed read the movement block
            // would not start at its first byte.
            if (!in.ok()) return std::unexpected(ParseError::eof());
            auto m = movement::read_movement_info(c);
            if (!m) return std::unexpected(std::move(m.error()));
            r.movement = *m;
            return ServerPacket(K::MoveTeleportAck, r);
        }
        // Six opcodes share one reader and one kind. After this the opcode lives on only as the
        // SpeedKind in the record.
        case 0x0CD: case 0x0CF: case 0x0D1: case 0x0D3: case 0x0D5: case 0x0D8:
            return wrap(movement::read_move_set_speed(c, move_set_kind(opcode)), K::MoveSetSpeed);
        // Both monster move opcodes give the same kind; the bool tells the reader whether this is
        // the transport form.
        case 0x0DD: return wrap(monster_move::read_monster_move(c, false), K::MonsterMove);
        case 0x2AE: return wrap(monster_move::read_monster_move(c, true), K::MonsterMove);
        case 0x0DE: return move_toggle(in, MoveToggleKind::WaterWalk, true);
        case 0x0DF: return move_toggle(in, MoveToggleKind::WaterWalk, false);
        case 0x0E8: return move_toggle(in, MoveToggleKind::Root, true);
        case 0x0EA: return move_toggle(in, MoveToggleKind::Root, false);
        case 0x0F2: return move_toggle(in, MoveToggleKind::FeatherFall, true);
        case 0x0F3: return move_toggle(in, MoveToggleKind::FeatherFall, false);
        case 0x0F4: return move_toggle(in, MoveToggleKind::Hover, true);
        case 0x0F5: return move_toggle(in, MoveToggleKind::Hover, false);
        case 0x0E2: case 0x0E4: case 0x0E6: case 0x2DA: case 0x2DC: case 0x2DE:
            return wrap(movement::read_force_speed(c, force_kind(opcode)), K::ForceSpeedChange);
        case 0x2FE: case 0x2FF: case 0x300: case 0x301: case 0x302: case 0x303:
            return wrap(movement::read_spline_speed(c, spline_kind(opcode)), K::SplineSetSpeed);
        case 0x0EF: {
            MoveKnockBack r;
            r.guid = in.packed_guid();
            r.counter = in.u32();
            r.cos = in.f32();
            r.sin = in.f32();
            r.horizontal_speed = in.f32();
            r.vertical_speed = in.f32();
            return done(in, K::MoveKnockBack, r);
        }
        case 0x0FA: return done(in, K::TriggerCinematic, TriggerCinematic{in.u32()});
        case 0x103: {
            Emote r;
            r.emote = in.u32();
            r.guid = in.u64();
            return done(in, K::Emote, r);
        }
        case 0x105: return text_emote(in);
        case 0x113: return done(in, K::OpenContainer, OpenContainer{in.u64()});
        case 0x122:
            // The 5 is the size of one entry on the wire, a flag byte and a u32. It only guides
            // the reservation, but it should change together with the reads in the lambda.
            return counted<FactionInit, InitializeFactions>(in, K::InitializeFactions, 5, [&] {
                FactionInit f;
                f.flags = in.u8();
                f.standing = in.u32();
                return f;
            });
        case 0x123: return done(in, K::SetFactionVisible, SetFactionVisible{in.u32()});
        case 0x124:
            // Here an entry is two u32 values, hence 8.
            return counted<FactionStanding, SetFactionStanding>(in, K::SetFactionStanding, 8, [&] {
                FactionStanding f;
                f.faction = in.u32();
                f.standing = in.u32();
                return f;
            });
        case 0x127: {
            SetProficiency r;
            r.item_class = in.u8();
            r.subclass_mask = in.u32();
            return done(in, K::SetProficiency, r);
        }
        // The attack errors are told apart by opcode alone. The reason becomes an enum value, and
        // that value is the whole record.
        case 0x145: return ServerPacket(K::AttackSwingError, AttackSwingError::NotInRange);
        case 0x146: return ServerPacket(K::AttackSwingError, AttackSwingError::BadFacing);
        // Two opcodes fold into one reason, so a receiver cannot tell 0x148 from 0x149.
        case 0x148:
        case 0x149: return ServerPacket(K::AttackSwingError, AttackSwingError::DeadOrUnattackable);
        case 0x14E: return ServerPacket(K::CancelCombat);
        case 0x155: {
            BindPointUpdate r;
            r.position = in.vec3();
            r.map = in.u32();
            r.area = in.u32();
            return done(in, K::BindPointUpdate, r);
        }
        case 0x159: {
            ClientControlUpdate r;
            r.guid = in.packed_guid();
            r.allow = in.boolean();
            return done(in, K::ClientControlUpdate, r);
        }
        case 0x162: return done(in, K::LootRemoved, LootRemoved{in.u8()});
        case 0x165: return ServerPacket(K::LootClearMoney);
        case 0x168: return ServerPacket(K::DuelOutOfBounds);
        case 0x169: return ServerPacket(K::DuelInBounds);
        // The two opcodes share a kind, and the bool is all that still tells them apart.
        // BattlegroundPlayer below works the same way.
        case 0x16E: return done(in, K::MountResult, MountResult{in.u32(), true});
        case 0x16F: return done(in, K::MountResult, MountResult{in.u32(), false});
        case 0x172: return done(in, K::MountSpecialAnim, MountSpecialAnim{in.u64()});
        case 0x178: return ServerPacket(K::PetNameInvalid);
        case 0x17A: {
            PetMode r;
            r.guid = in.u64();
            r.mode = in.u32();
            return done(in, K::PetMode, r);
        }
        case 0x17E: return ServerPacket(K::GossipComplete);
        case 0x183: {
            QuestGiverStatus r;
            r.guid = in.u64();
            r.status = in.u32();
            return done(in, K::QuestGiverStatus, r);
        }
        case 0x192: {
            QuestGiverQuestFailed r;
            r.quest = in.u32();
            r.reason = in.u32();
            return done(in, K::QuestGiverQuestFailed, r);
        }
        case 0x195: return ServerPacket(K::QuestLogFull);
        case 0x196: return done(in, K::QuestUpdateFailed, QuestUpdateFailed{in.u32()});
        case 0x197: return done(in, K::QuestUpdateFailedTimer, QuestUpdateFailedTimer{in.u32()});
        case 0x198: return done(in, K::QuestUpdateComplete, QuestUpdateComplete{in.u32()});
        case 0x1AF: return ServerPacket(K::NewTaxiPath);
        case 0x1C5: return done(in, K::TurnInPetitionResults, TurnInPetitionResults{in.u32()});
        case 0x1C8: return ServerPacket(K::FishNotHooked);
        case 0x1C9: return ServerPacket(K::FishEscaped);
        case 0x1CF: return done(in, K::QueryTimeResponse, QueryTimeResponse{in.u32()});
        case 0x1DD: return done(in, K::Pong, Pong{in.u32()});
        case 0x1DE: {
            ClearCooldown r;
            r.spell = in.u32();
            r.guid = in.u64();
            return done(in, K::ClearCooldown, r);
        }
        case 0x1EC: return done(in, K::AuthChallenge, AuthChallenge{in.u32()});
        case 0x1EE: return read_auth_response(in);
        case 0x1F3: {
            PlaySpellVisual r;
            r.guid = in.u64();
            r.visual_kit = in.u32();
            return done(in, K::PlaySpellVisual, r);
        }
        case 0x1F6: return read_compressed_update(c, inner_unread, budget);
        case 0x206: return done(in, K::GmTicketCreate, GmTicketCreate{in.u32()});
        case 0x208: return done(in, K::GmTicketUpdateText, GmTicketUpdateText{in.u32()});
        case 0x218: return done(in, K::GmTicketDeleteTicket, GmTicketDeleteTicket{in.u32()});
        case 0x219: return ServerPacket(K::ChatWrongFaction);
        case 0x236: {
            WorldLocation w{in.u32(), in.vec3(), in.f32()};
            return done(in, K::LoginVerifyWorld, w);
        }
        case 0x254: return done(in, K::ZoneUnderAttack, ZoneUnderAttack{in.u32()});
        case 0x277: return done(in, K::PlayMusic, PlayMusic{in.u32()});
        case 0x278: {
            PlayObjectSound r;
            r.sound = in.u32();
            r.guid = in.u64();
            return done(in, K::PlayObjectSound, r);
        }
        case 0x284: return done(in, K::QueryNextMailTime, QueryNextMailTime{in.u32()});
        // Four opcodes end in MeetingStoneNotice. These two have no fields to read and set the
        // first member to 0 or 1, while 0x299 and 0x2BB get their record from readers in social.
        case 0x297: return ServerPacket(K::MeetingStoneNotice, MeetingStoneNotice{0, 0, 0});
        case 0x298: return ServerPacket(K::MeetingStoneNotice, MeetingStoneNotice{1, 0, 0});
        case 0x29C: return ServerPacket(K::CancelAutoRepeat);
        case 0x2A6: {
            SpellFailedOther r;
            r.guid = in.u64();
            r.spell = in.u32();
            return done(in, K::SpellFailedOther, r);
        }
        case 0x2A9: return done(in, K::ChatPlayerNotFound, ChatPlayerNotFound{in.cstring()});
        case 0x2AF: return ServerPacket(K::PetBroken);
        case 0x2B4: return ServerPacket(K::FeignDeathResisted);
        case 0x2BD: return ServerPacket(K::DurabilityDamageDeath);
        case 0x2C6: return done(in, K::PetActionFeedback, PetActionFeedback{in.u8()});
        case 0x2CB: return done(in, K::InstanceSaveCreated, InstanceSaveCreated{in.u32()});
        case 0x2D2: return done(in, K::PlaySound, PlaySound{in.u32()});
        case 0x2E4: {
            AreaSpiritHealerTime r;
            r.guid = in.u64();
            r.time = in.u32();
            return done(in, K::AreaSpiritHealerTime, r);
        }
        case 0x2E8: return done(in, K::GroupJoinedBattleground, GroupJoinedBattleground{in.u32()});
        case 0x2EB: return done(in, K::BinderConfirm, BinderConfirm{in.u64()});
        case 0x2EC: return done(in, K::BattlegroundPlayer, BattlegroundPlayer{in.u64(), true});
        case 0x2ED: return done(in, K::BattlegroundPlayer, BattlegroundPlayer{in.u64(), false});
        case 0x2F1: {
            PetUnlearnConfirm r;
            r.guid = in.u64();
            r.cost = in.u32();
            return done(in, K::PetUnlearnConfirm, r);
        }
        case 0x2F4: {
            Weather r;
            r.weather_type = in.u32();
            r.intensity = in.f32();
            r.sound = in.u32();
            r.flag = in.boolean();
            return done(in, K::Weather, r);
        }
        case 0x2FB: {
            auto moves = compressed_moves(c, budget);
            if (!moves) return std::unexpected(std::move(moves.error()));
            return ServerPacket(K::CompressedMoves, packet::CompressedMoves{std::move(*moves)});
        }
        case 0x2FD: return ServerPacket(K::ChatRestricted);
        // Root is switched off by 0x304 but on by 0x31A, outside the run of neighbouring pairs
        // that follows.
        case 0x304: return spline_toggle(in, MoveToggleKind::Root, false);
        case 0x305: return spline_toggle(in, MoveToggleKind::FeatherFall, true);
        case 0x306: return spline_toggle(in, MoveToggleKind::FeatherFall, false);
        case 0x307: return spline_toggle(in, MoveToggleKind::Hover, true);
        case 0x308: return spline_toggle(in, MoveToggleKind::Hover, false);
        case 0x309: return spline_toggle(in, MoveToggleKind::WaterWalk, true);
        case 0x30A: return spline_toggle(in, MoveToggleKind::WaterWalk, false);
        case 0x30B: return spline_toggle(in, MoveToggleKind::Swim, true);
        case 0x30C: return spline_toggle(in, MoveToggleKind::Swim, false);
        // The lower number switches off here: 0x30D clears walk mode and 0x30E sets it, the
        // reverse of the pairs above.
        case 0x30D: return spline_toggle(in, MoveToggleKind::WalkMode, false);
        case 0x30E: return spline_toggle(in, MoveToggleKind::WalkMode, true);
        case 0x31A: return spline_toggle(in, MoveToggleKind::Root, true);
        case 0x319: return wrap(movement::read_move_time_skipped(c), K::MoveTimeSkipped);
        case 0x31C: return done(in, K::InvalidatePlayer, InvalidatePlayer{in.u64()});
        case 0x31E: return done(in, K::InstanceReset, InstanceReset{in.u32()});
        case 0x31F: {
            InstanceResetFailed r;
            r.reason = in.u32();
            r.map = in.u32();
            return done(in, K::InstanceResetFailed, r);
        }
        case 0x320: return done(in, K::UpdateLastInstance, UpdateLastInstance{in.u32()});
        case 0x324: {
            PetActionSound r;
            r.guid = in.u64();
            r.sound = in.u32();
            return done(in, K::PetActionSound, r);
        }
        case 0x328: return done(in, K::GmTicketStatusUpdate, GmTicketStatusUpdate{in.u32()});
        case 0x32B: return done(in, K::UpdateInstanceOwnership, UpdateInstanceOwnership{in.u32()});
        // combat and the combat log
        case 0x13C: return wrap(combat::read_ai_reaction(c), K::AiReaction);
        case 0x143: return wrap(combat::read_attack_start(c), K::AttackStart);
        case 0x144: return wrap(combat::read_attack_stop(c), K::AttackStop);
        case 0x14A: return wrap(combat::read_attacker_state(c), K::AttackerStateUpdate);
        case 0x150: return wrap(combat::read_spell_heal_log(c), K::SpellHealLog);
        case 0x151: return wrap(combat::read_spell_energize_log(c), K::SpellEnergizeLog);
        case 0x1D7: return wrap(combat::read_enchantment_log(c), K::EnchantmentLog);
        case 0x1F5: return wrap(combat::read_party_kill_log(c), K::PartyKillLog);
        case 0x1FC: return wrap(combat::read_environmental_damage_log(c), K::EnvironmentalDamageLog);
        case 0x24B: return wrap(combat::read_spell_log_miss(c), K::SpellLogMiss);
        case 0x24C: return wrap(combat::read_spell_log_execute(c), K::SpellLogExecute);
        case 0x24E: return wrap(combat::read_periodic_aura_log(c), K::PeriodicAuraLog);
        case 0x24F: return wrap(combat::read_damage_shield(c), K::SpellDamageShield);
        case 0x250: return wrap(combat::read_spell_damage_log(c), K::SpellNonMeleeDamageLog);
        // 0x260 and 0x263 share a reader, so only the packet kind tells a receiver which of the
        // two messages arrived.
        case 0x260: return wrap(combat::read_spell_outcome_log(c), K::ProcResist);
        case 0x262: return wrap(combat::read_dispel_failed(c), K::DispelFailed);
        case 0x263: return wrap(combat::read_spell_outcome_log(c), K::SpellOrDamageImmune);
        case 0x27B: return wrap(combat::read_spell_dispel_log(c), K::SpellDispelLog);
        case 0x32F: return wrap(combat::read_spell_insta_kill_log(c), K::SpellInstaKillLog);
        // spells, the spellbook, auras, cooldowns and the action bar
        case 0x0B0: return wrap(spells::read_item_cooldown(c), K::ItemCooldown);
        case 0x129: return wrap(spells::read_action_buttons(c), K::ActionButtons);
        case 0x12A: return wrap(spells::read_initial_spells(c), K::InitialSpells);
        case 0x12B: return wrap(spells::read_learned_spell(c), K::LearnedSpell);
        case 0x12C: return wrap(spells::read_superceded_spell(c), K::SupercededSpell);
        case 0x130: return wrap(spells::read_cast_result(c), K::CastResult);
        case 0x131: return wrap(spells::read_spell_start(c), K::SpellStart);
        case 0x132: return wrap(spells::read_spell_go(c), K::SpellGo);
        case 0x134: return wrap(spells::read_spell_cooldown(c), K::SpellCooldowns);
        case 0x135: return wrap(spells::read_cooldown_event(c), K::CooldownEvent);
        case 0x137: return wrap(spells::read_update_aura_duration(c), K::UpdateAuraDuration);
        case 0x139: return wrap(spells::read_channel_start(c), K::ChannelStart);
        case 0x13A: return wrap(spells::read_channel_update(c), K::ChannelUpdate);
        case 0x1E1: return wrap(spells::read_cooldown_cheat(c), K::CooldownCheat);
        case 0x1E2: return wrap(spells::read_spell_delayed(c), K::SpellDelayed);
        case 0x203: return wrap(spells::read_removed_spell(c), K::RemovedSpell);
        // Both modifier opcodes give the same kind, so the bool passed to the reader carries the
        // difference between them.
        case 0x266: return wrap(spells::read_set_spell_modifier(c, false), K::SetSpellModifier);
        case 0x267: return wrap(spells::read_set_spell_modifier(c, true), K::SetSpellModifier);
        case 0x330: return wrap(spells::read_spell_chain_targets(c), K::SpellUpdateChainTargets);
        // pets, the stable, duels, honour and battlegrounds
        case 0x138: return wrap(pvp::read_pet_cast_failed(c), K::PetCastFailed);
        case 0x167: return wrap(pvp::read_duel_requested(c), K::DuelRequested);
        case 0x16A: return wrap(pvp::read_duel_complete(c), K::DuelComplete);
        case 0x16B: return wrap(pvp::read_duel_winner(c), K::DuelWinner);
        case 0x173: return wrap(pvp::read_pet_tame_failure(c), K::PetTameFailure);
        case 0x179: return wrap(pvp::read_pet_spells(c), K::PetSpells);
        case 0x23D: return wrap(pvp::read_battlefield_list(c), K::BattlefieldList);
        case 0x26F: return wrap(pvp::read_list_stabled_pets(c), K::ListStabledPets);
        case 0x273: return wrap(pvp::read_stable_result(c), K::StableResult);
        case 0x28C: return wrap(pvp::read_pvp_credit(c), K::PvpCredit);
        case 0x2B7: return wrap(pvp::read_duel_countdown(c), K::DuelCountdown);
        case 0x2D4: return wrap(pvp::read_battlefield_status(c), K::BattlefieldStatus);
        case 0x2D6: return wrap(pvp::read_inspect_honor_stats(c), K::InspectHonorStats);
        case 0x2E0: return wrap(pvp::read_pvp_log_data(c), K::PvpLogData);
        case 0x2E9: return wrap(pvp::read_battlefield_positions(c), K::BattlegroundPlayerPositions);
        case 0x325: return wrap(pvp::read_pet_dismiss_sound(c), K::PetDismissSound);
        // the party and raid
        case 0x06F: return wrap(group::read_group_invite(c), K::GroupInvite);
        case 0x07D: return wrap(group::read_group_list(c), K::GroupList);
        case 0x07E:
        case 0x2F2: {
            // The reader is not told which of the two opcodes it serves, so full is set here
            // afterwards. After a failed read there is no record to set it on, and wrap passes the
            // error on.
            auto r = group::read_party_member_stats(c);
            if (r) r->full = opcode == 0x2F2;
            return wrap(std::move(r), K::PartyMemberStats);
        }
        case 0x07F: return wrap(group::read_party_command_result(c), K::PartyCommandResult);
        case 0x1D5: return wrap(group::read_minimap_ping(c), K::MinimapPing);
        case 0x2CC: return wrap(group::read_raid_instance_info(c), K::RaidInstanceInfo);
        case 0x321: {
            // The body decides which of two messages this is, so the reader returns a variant and
            // each alternative gets its own kind. get_if gives a pointer into r, so r must live
            // until the packet has been built.
            auto r = group::read_raid_target_update(c);
            if (!r) return std::unexpected(std::move(r.error()));
            if (auto* t = std::get_if<group::RaidTargetSet>(&*r)) return ServerPacket(K::RaidTargetSet, *t);
            // Reached only when the variant does not hold a RaidTargetSet; std::get would throw if
            // it held something other than the list.
            return ServerPacket(K::RaidTargetList, std::move(std::get<group::RaidTargetList>(*r)));
        }
        case 0x322: {
            auto r = group::read_ready_check(c);
            if (!r) return std::unexpected(std::move(r.error()));
            // A result that is not an answer becomes a request, and that kind has no record.
            if (auto* a = std::get_if<group::ReadyCheckAnswer>(&*r)) return ServerPacket(K::ReadyCheckAnswer, *a);
            return ServerPacket(K::ReadyCheckRequest);
        }
        // progression, death and world states
        case 0x0FD: return wrap(progression::read_tutorial_flags(c), K::TutorialFlags);
        case 0x158: return wrap(progression::read_player_bound(c), K::PlayerBound);
        case 0x15B: return wrap(progression::read_resurrect_request(c), K::ResurrectRequest);
        case 0x1D0: return wrap(progression::read_xp_gain(c), K::LogXpGain);
        case 0x1D4: return wrap(progression::read_level_up_info(c), K::LevelUpInfo);
        case 0x1D9: return wrap(progression::read_start_mirror_timer(c), K::StartMirrorTimer);
        case 0x1DA: return wrap(progression::read_pause_mirror_timer(c), K::PauseMirrorTimer);
        case 0x1DB: return wrap(progression::read_stop_mirror_timer(c), K::StopMirrorTimer);
        case 0x1F8: return wrap(progression::read_exploration_xp(c), K::ExplorationExperience);
        case 0x216: return wrap(progression::read_corpse_query_response(c), K::CorpseQuery);
        case 0x222: return wrap(progression::read_spirit_healer_confirm(c), K::SpiritHealerConfirm);
        case 0x269: return wrap(progression::read_corpse_reclaim_delay(c), K::CorpseReclaimDelay);
        case 0x286: return wrap(progression::read_raid_group_only(c), K::RaidGroupOnly);
        case 0x291: return wrap(progression::read_server_message(c), K::ServerMessage);
        case 0x29D: return wrap(progression::read_stand_state_update(c), K::StandstateUpdate);
        case 0x2AA: return wrap(progression::read_talent_wipe_confirm(c), K::TalentWipeConfirm);
        case 0x2AB: return wrap(progression::read_summon_request(c), K::SummonRequest);
        case 0x2B8: return wrap(progression::read_area_trigger_message(c), K::AreaTriggerMessage);
        case 0x2C2: return wrap(progression::read_init_world_states(c), K::InitWorldStates);
        case 0x2C3: return wrap(progression::read_update_world_state(c), K::UpdateWorldState);
        case 0x2FA: return wrap(progression::read_raid_instance_message(c), K::RaidInstanceMessage);
        case 0x33B: return wrap(progression::read_defense_message(c), K::DefenseMessage);
        // items
        case 0x058: return wrap(items::read_item_query_response(c), K::ItemQuerySingleResponse);
        case 0x112: return wrap(items::read_inventory_change_failure(c), K::InventoryChangeFailure);
        case 0x115: return wrap(items::read_inspect(c), K::Inspect);
        case 0x166: return wrap(items::read_item_push_result(c), K::ItemPushResult);
        case 0x1EA: return wrap(items::read_item_time(c), K::ItemTimeUpdate);
        case 0x1EB: return wrap(items::read_item_enchant_time(c), K::ItemEnchantTimeUpdate);
        // loot, vendors, trade and the bank
        case 0x120: return wrap(loot::read_trade_status(c), K::TradeStatus);
        case 0x121: return wrap(loot::read_trade_status_extended(c), K::TradeStatusExtended);
        case 0x160: {
            auto r = loot::read_loot_response(c);
            if (!r) return std::unexpected(std::move(r.error()));
            // The same split as for the raid targets: a refusal gets a kind of its own, so code
            // that handles LootResponse does not have to test for an error inside it.
            if (auto* e = std::get_if<loot::LootError>(&*r)) return ServerPacket(K::LootResponseError, *e);
            return ServerPacket(K::LootResponse, std::move(std::get<loot::LootResponse>(*r)));
        }
        case 0x161: return wrap(loot::read_loot_release_response(c), K::LootReleaseResponse);
        case 0x163: return wrap(loot::read_loot_money_notify(c), K::LootMoneyNotify);
        case 0x19F: return wrap(loot::read_list_inventory(c), K::ListInventory);
        case 0x1A1: return wrap(loot::read_sell_item(c), K::SellItem);
        case 0x1A4: return wrap(loot::read_buy_item(c), K::BuyItem);
        case 0x1A5: return wrap(loot::read_buy_failed(c), K::BuyFailed);
        case 0x1B8: return wrap(loot::read_show_bank(c), K::ShowBank);
        case 0x1BA: return wrap(loot::read_buy_bank_slot_result(c), K::BuyBankSlotResult);
        case 0x29E: return wrap(loot::read_loot_all_passed(c), K::LootAllPassed);
        case 0x29F: return wrap(loot::read_loot_roll_won(c), K::LootRollWon);
        case 0x2A1: return wrap(loot::read_loot_start_roll(c), K::LootStartRoll);
        case 0x2A2: return wrap(loot::read_loot_roll(c), K::LootRoll);
        case 0x2A4: return wrap(loot::read_loot_master_list(c), K::LootMasterList);
        // mail and the auction house
        case 0x239: return wrap(mail::read_send_mail_result(c), K::SendMailResult);
        case 0x23B: return wrap(mail::read_mail_list_result(c), K::MailListResult);
        case 0x244: return wrap(mail::read_item_text_query_response(c), K::ItemTextQueryResponse);
        case 0x255: return wrap(mail::read_auction_hello(c), K::AuctionHello);
        case 0x25B: return wrap(mail::read_auction_command_result(c), K::AuctionCommandResult);
        // This reader also serves 0x25D and 0x265. The three lists have one layout, and the kind
        // says whose list it is.
        case 0x25C: return wrap(mail::read_auction_list_result(c), K::AuctionListResult);
        case 0x25D: return wrap(mail::read_auction_list_result(c), K::AuctionOwnerListResult);
        case 0x25E: return wrap(mail::read_auction_bidder_notification(c), K::AuctionBidderNotification);
        case 0x25F: return wrap(mail::read_auction_owner_notification(c), K::AuctionOwnerNotification);
        case 0x265: return wrap(mail::read_auction_list_result(c), K::AuctionBidderListResult);
        case 0x285: return wrap(mail::read_received_mail(c), K::ReceivedMail);
        case 0x28D: return wrap(mail::read_auction_removed_notification(c), K::AuctionRemovedNotification);
        // quests
        case 0x05D: return wrap(quest::read_quest_query_response(c), K::QuestQueryResponse);
        case 0x185: return wrap(quest::read_questgiver_quest_list(c), K::QuestGiverQuestList);
        case 0x188: return wrap(quest::read_questgiver_quest_details(c), K::QuestGiverQuestDetails);
        case 0x18B: return wrap(quest::read_questgiver_request_items(c), K::QuestGiverRequestItems);
        case 0x18D: return wrap(quest::read_questgiver_offer_reward(c), K::QuestGiverOfferReward);
        case 0x18F: return wrap(quest::read_questgiver_quest_invalid(c), K::QuestGiverQuestInvalid);
        case 0x191: return wrap(quest::read_questgiver_quest_complete(c), K::QuestGiverQuestComplete);
        case 0x199: return wrap(quest::read_quest_update_add_kill(c), K::QuestUpdateAddKill);
        case 0x19A: return wrap(quest::read_quest_update_add_item(c), K::QuestUpdateAddItem);
        case 0x19C: return wrap(quest::read_quest_confirm_accept(c), K::QuestConfirmAccept);
        case 0x276: return wrap(quest::read_quest_push_result(c), K::QuestPushResult);
        // gossip, trainers, flight masters, game objects and page text
        case 0x05B: return wrap(gossip::read_page_text_query_response(c), K::PageTextQueryResponse);
        case 0x05F: return wrap(gossip::read_gameobject_query_response(c), K::GameobjectQueryResponse);
        case 0x0B3: return wrap(gossip::read_gameobject_custom_anim(c), K::GameobjectCustomAnim);
        case 0x17D: return wrap(gossip::read_gossip_message(c), K::GossipMessage);
        case 0x180: return wrap(gossip::read_npc_text_update(c), K::NpcTextUpdate);
        case 0x1A9: return wrap(gossip::read_show_taxi_nodes(c), K::ShowTaxiNodes);
        case 0x1AB: return wrap(gossip::read_taxi_node_status(c), K::TaxiNodeStatus);
        case 0x1AE: return wrap(gossip::read_activate_taxi_reply(c), K::ActivateTaxiReply);
        case 0x1B1: return wrap(gossip::read_trainer_list(c), K::TrainerList);
        case 0x1B3: return wrap(gossip::read_trainer_buy_succeeded(c), K::TrainerBuySucceeded);
        case 0x1B4: return wrap(gossip::read_trainer_buy_failed(c), K::TrainerBuyFailed);
        case 0x215: return wrap(gossip::read_gameobject_despawn_anim(c), K::GameobjectDespawnAnim);
        case 0x224: return wrap(gossip::read_gossip_poi(c), K::GossipPoi);
        // guilds, charters and the tabard designer
        case 0x055: return wrap(guild::read_guild_query_response(c), K::GuildQueryResponse);
        case 0x083: return wrap(guild::read_guild_invite(c), K::GuildInvite);
        case 0x086: return wrap(guild::read_guild_decline(c), K::GuildDecline);
        case 0x088: return wrap(guild::read_guild_info(c), K::GuildInfo);
        case 0x08A: return wrap(guild::read_guild_roster(c), K::GuildRoster);
        case 0x092: return wrap(guild::read_guild_event(c), K::GuildEvent);
        case 0x093: return wrap(guild::read_guild_command_result(c), K::GuildCommandResult);
        case 0x1BC: return wrap(guild::read_petition_show_list(c), K::PetitionShowList);
        case 0x1BF: return wrap(guild::read_petition_show_signatures(c), K::PetitionShowSignatures);
        case 0x1C1: return wrap(guild::read_petition_sign_results(c), K::PetitionSignResults);
        case 0x1C2: return wrap(guild::read_petition_decline(c), K::PetitionDecline);
        case 0x1C7: return wrap(guild::read_petition_query_response(c), K::PetitionQueryResponse);
        case 0x1F1: return wrap(guild::read_save_guild_emblem_result(c), K::SaveGuildEmblem);
        case 0x1F2: return wrap(guild::read_tabard_vendor_activate(c), K::TabardVendorActivate);
        case 0x2C1: return wrap(guild::read_petition_rename(c), K::PetitionRename);
        // social, chat, channels, the meeting stone and the GM ticket
        case 0x063: return wrap(social::read_who(c), K::Who);
        case 0x067: return wrap(social::read_friend_list(c), K::FriendList);
        case 0x068: return wrap(social::read_friend_status(c), K::FriendStatus);
        case 0x06B: return wrap(social::read_ignore_list(c), K::IgnoreList);
        case 0x096: return wrap(social::read_message_chat(c), K::MessageChat);
        case 0x099: return wrap(social::read_channel_notify(c), K::ChannelNotify);
        case 0x09B: return wrap(social::read_channel_list(c), K::ChannelList);
        case 0x1CB: return wrap(social::read_notification(c), K::Notification);
        case 0x1CD: return wrap(social::read_played_time(c), K::PlayedTime);
        case 0x1FB: return wrap(social::read_random_roll(c), K::RandomRoll);
        case 0x212: return wrap(social::read_gm_ticket(c), K::GmTicketGetTicket);
        case 0x21B: return wrap(social::read_gm_ticket_system_status(c), K::GmTicketSystemStatus);
        case 0x295: return wrap(social::read_meeting_stone_set_queue(c), K::MeetingStoneSetQueue);
        case 0x299: return wrap(social::read_meeting_stone_member_added(c), K::MeetingStoneNotice);
        case 0x2BB: return wrap(social::read_meeting_stone_join_failed(c), K::MeetingStoneNotice);
        // Not an error yet, as control goes on to the tests after the switch. A case for a relay
        // opcode or for 0x2EF would win over those tests.
        default: break;
    }
    // Off the table: the movement relays and the addon list, else an opcode without a reader.
    if (is_movement_relay(opcode)) {
        // One kind stands for all the relay opcodes, so the record has to carry the opcode for a
        // receiver to know which movement it was.
        packet::MovementRelay r;
        r.opcode = opcode;
        r.guid = in.packed_guid();
        if (!in.ok()) return std::unexpected(ParseError::eof());
        auto m = movement::read_movement_info(c);
        if (!m) return std::unexpected(std::move(m.error()));
        r.movement = *m;
        return ServerPacket(K::MovementRelay, r);
    }
    // read_addon_info reports no errors, so this opcode cannot fail; a list that is cut off
    // arrives shorter.
    if (opcode == 0x2EF) return ServerPacket(K::AddonInfo, packet::AddonInfo{read_addon_info(c)});
    // The body stays unread and only the opcode is kept. This counts as success, so an opcode
    // without a reader does not stop a caller.
    return ServerPacket(K::Unparsed, packet::Unparsed{opcode});
}

}  // namespace

// Inflates one zlib stream and returns the output with the number of input bytes it took. limit
// bounds the output, while reserve is only a starting capacity. z has no destructor, so each
// return after a successful inflateInit has to call inflateEnd first, or the inflater's memory
// leaks.
ParseResult<std::pair<std::vector<uint8_t>, size_t>> inflate_stream(std::span<const uint8_t> input, size_t limit,
                                                                   size_t reserve) {
    // The zeros matter: with null zalloc and zfree, zlib uses its own allocators.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::unexpected(ParseError::invalid("inflate: cannot start the inflater"));
    std::vector<uint8_t> out;
    // Takes the smaller value, so that the reservation alone cannot ask for more than limit.
    out.reserve(std::min(reserve, limit));
    // zlib's next_in is not a pointer to const by default, but inflate only reads through it, so
    // the cast does not lead to a write into input.
    z.next_in = const_cast<Bytef*>(input.data());
    z.avail_in = uInt(std::min<size_t>(input.size(), UINT32_MAX));
    uint8_t chunk[16384];
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        // The same 16384 bytes are offered again in each round, which works because the last
        // round's output has been copied to out by then.
        z.next_out = chunk;
        z.avail_out = sizeof chunk;
        rc = inflate(&z, Z_NO_FLUSH);
        const size_t produced = sizeof chunk - z.avail_out;
        // Tested before the copy, so out never grows past limit. With a limit of 20000, a first
        // chunk of 16384 fits and a second of 5000 fails at 21384; exactly 20000 would pass.
        if (out.size() + produced > limit) {
            inflateEnd(&z);
            return std::unexpected(ParseError::invalid(fmt::format("inflated data exceeds {} bytes", limit)));
        }
        out.insert(out.end(), chunk, chunk + produced);
        if (rc == Z_STREAM_END) break;
        // Z_BUF_ERROR means that inflate could make no progress. With no input left the stream was
        // cut off, so the error is of the end-of-input kind. A truncated stream usually gets here
        // one round after its last bytes were used, and an empty input in the first round.
        if (rc == Z_BUF_ERROR && z.avail_in == 0) {
            inflateEnd(&z);
            return std::unexpected(ParseError{ParseError::Kind::UnexpectedEof, "inflate: the stream ends early"});
        }
        // Z_NEED_DICT lands here too, so a stream that asks for a preset dictionary is refused.
        // z.msg may be null in that case, hence the fallback text.
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            std::string msg = z.msg ? z.msg : "corrupt stream";
            inflateEnd(&z);
            return std::unexpected(ParseError::invalid("inflate: " + msg));
        }
    }
    // avail_in is what zlib did not read: 100 bytes of input with 8 left over give 92 used.
    // inflate_body moves its cursor on by this number.
    const size_t used = input.size() - z.avail_in;
    inflateEnd(&z);
    return std::pair{std::move(out), used};
}

bool is_movement_relay(uint16_t op) {
    // Both ends belong to the range, which makes fifteen opcodes. 0x0C7 is in neither this range
    // nor the list below, because its body has a counter before the movement block and dispatch
    // reads it in a case of its own.
    if (op >= 0x0B5 && op <= 0x0C3) return true;
    switch (op) {
        case 0x0C5: case 0x0C9: case 0x0CA: case 0x0CB: case 0x0DA: case 0x0DB: case 0x0EC: case 0x0ED:
        case 0x0EE: case 0x0F1: case 0x0F7: case 0x2B0: case 0x2B1: return true;
        default: return false;
    }
}

// The list has no count, so entries are read until the cursor is at its end. An entry that is cut
// short is dropped without an error, and the states read before it are kept.
std::vector<uint8_t> read_addon_info(wire::ReadCursor& c) {
    std::vector<uint8_t> states;
    while (!c.at_end()) {
        BodyReader in(c);
        const uint8_t state = in.u8();
        // A nonzero byte opens an optional part: another flag, 256 bytes if that flag is set, and
        // four more bytes in either case.
        if (in.u8() != 0) {
            if (in.u8() != 0) in.skip(256);
            in.skip(4);
        }
        // This flag is there for each entry, with its own optional 256 bytes. The shortest entry
        // is thus 3 bytes, and the longest is 1 + 1 + 1 + 256 + 4 + 1 + 256 = 520.
        if (in.u8() != 0) in.skip(256);
        // Comes before push_back, so the state of an incomplete entry is not stored, and it ends
        // the loop even if the failed read left c short of its end.
        if (!in.ok()) break;
        states.push_back(state);
    }
    return states;
}

// Gives the list a full allowance of its own. Code inside dispatch calls compressed_moves
// directly, since going through here would start a new allowance in the middle of a frame.
ParseResult<std::vector<ServerPacket>> read_compressed_moves(wire::ReadCursor& c) {
    Budget budget;
    return compressed_moves(c, budget);
}

// Creates one Budget per call, so the allowance starts afresh for each message and covers what is
// nested in it. inner_unread is written only for a compressed object update that parses; set it to
// 0 before the call, as parse_server_with_tail does.
ParseResult<ServerPacket> parse_server_body(uint16_t opcode, wire::ReadCursor& c, uint64_t& inner_unread) {
    Budget budget;
    return dispatch(opcode, c, inner_unread, budget);
}

ParseResult<std::pair<ServerPacket, uint64_t>> parse_server_with_tail(uint16_t opcode, std::span<const uint8_t> body) {
    wire::ReadCursor c(body);
    uint64_t inner = 0;
    auto p = parse_server_body(opcode, c, inner);
    if (!p) return std::unexpected(std::move(p.error()));
    // Asked before the return moves the packet out of p.
    const bool unparsed = p->kind() == PacketKind::Unparsed;
    // The tail adds what was left inside the inflated data to what was left in the body: 3 bytes
    // unread in a compressed update and 2 behind its zlib stream give 5. An Unparsed packet
    // reports 0, since nobody tried to read its body.
    return std::pair{std::move(*p), unparsed ? 0 : inner + c.remaining()};
}

// Drops the tail count, so a caller that wants to know whether the body was read to its end has to
// use parse_server_with_tail.
ParseResult<ServerPacket> parse_server(uint16_t opcode, std::span<const uint8_t> body) {
    auto r = parse_server_with_tail(opcode, body);
    if (!r) return std::unexpected(std::move(r.error()));
    return std::move(r->first);
}

}  // namespace quarnel_protocol::messages::parse
