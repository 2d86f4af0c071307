// Server message readers: movement blocks, monster moves, update objects and field stores, the
// dispatch with its inline bodies, the compressed forms and the names of parsed messages.
#include <optional>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "quarnel_protocol/messages/opcode_names.hpp"
#include "quarnel_protocol/messages/parse.hpp"
#include "quarnel_protocol/messages/social.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace quarnel_protocol::messages {
namespace {

namespace fx = quarnel_fixtures::world;
using fx::Bytes;
using packet::PacketKind;
using parse::parse_server;
using parse::parse_server_with_tail;
namespace fields = update_object::fields;

// Tests the readers from the inside out: first single parts through a ReadCursor, then whole
// bodies through parse_server by opcode. Fixture builders write the bytes, and the checks compare
// the decoded values, the bytes left over and, for cut or lying input, the kind and text of the
// error. parse_server_with_tail is used where the leftover count matters. The tests share no
// state; le32 is a small helper for the dispatch and name tests.
Bytes le32(uint32_t v) { return fx::Out{}.u32(v).bytes; }

TEST(Movement, LayoutFollowsTheFlags) {
    struct Case {
        uint32_t flags;
        size_t size;
    };
    // The base is 28 bytes. The transport bit 0x02000000 adds 24, the jump bit 0x2000 adds 16, and
    // the pitch bit 0x00200000 and the bit 0x04000000 add 4 each; so 0x04002000 gives 28 + 16 + 4
    // = 48.
    for (auto [flags, size] : {Case{0, 28}, Case{0x02200000, 56}, Case{0x04002000, 48}, Case{0x02000000, 52}}) {
        fx::Movement m;
        m.flags = flags;
        m.x = 1.5f;
        m.transport_guid = 77;
        m.pitch = 0.25f;
        m.jump[0] = 3;
        const Bytes b = fx::movement_info(m);
        ASSERT_EQ(b.size(), size) << std::hex << flags;
        wire::ReadCursor c(b);
        auto info = movement::read_movement_info(c);
        ASSERT_TRUE(info) << std::hex << flags;
        EXPECT_TRUE(c.at_end());
        EXPECT_EQ(info->transport.has_value(), (flags & 0x02000000) != 0);
        EXPECT_EQ(info->jump.has_value(), (flags & 0x2000) != 0);
        // The fixture sets a pitch in all four cases, but without its bit it is not on the wire
        // and must read as zero.
        EXPECT_EQ(info->pitch, (flags & 0x00200000) ? 0.25f : 0.0f);
        Bytes written;
        info->write(written);
        // the 0x04000000 value is read and dropped, never written
        EXPECT_EQ(written.size(), (flags & 0x04000000) ? size - 4 : size);
        // Without the dropped value the written form must match the input byte for byte.
        if (!(flags & 0x04000000)) {
            EXPECT_EQ(written, b);
        }
        // Tries each shorter length from 0 up, so a cut inside any field is covered.
        for (size_t cut = 0; cut < size; ++cut) {
            wire::ReadCursor s(std::span<const uint8_t>(b).first(cut));
            auto r = movement::read_movement_info(s);
            ASSERT_FALSE(r);
            EXPECT_EQ(r.error().text, "failed to fill whole buffer");
            // A failed read leaves the cursor at the end, so nothing can go on from the middle of
            // a broken block.
            EXPECT_TRUE(s.at_end());
        }
    }
}

TEST(Movement, WritesPlaceholdersForAbsentParts) {
    movement::MovementInfo m;
    // The flags announce a transport and a jump although neither member is set. The writer follows
    // the flags, because a reader would expect 24 and 16 bytes there.
    m.flags = 0x02002000;
    Bytes out;
    m.write(out);
    ASSERT_EQ(out.size(), 28u + 24 + 16);
    // The transport part starts after the first 24 bytes, and its placeholder is all zeros.
    EXPECT_TRUE(std::all_of(out.begin() + 24, out.begin() + 48, [](uint8_t b) { return b == 0; }));
    m.flags = 0;
    // The reverse case: a transport without its flag bit is not written, and the size stays 28.
    m.transport = movement::TransportPose{5, {}, 0};
    // Emptied so that the size below is that of the second write alone.
    out.clear();
    m.write(out);
    EXPECT_EQ(out.size(), 28u);
}

TEST(MonsterMove, StopPackedAndFloatPaths) {
    {
        fx::Out o;
        // The byte 1 after the word 9 means stop and ends the message, so the last word is not
        // part of it.
        o.packed_guid(0x1234).vec3(1, 2, 3).u32(9).u8(1).u32(0xdeadbeef);
        wire::ReadCursor c(o.bytes);
        auto m = monster_move::read_monster_move(c, false);
        ASSERT_TRUE(m);
        EXPECT_TRUE(m->stop);
        EXPECT_TRUE(m->points.empty());
        EXPECT_EQ(c.remaining(), 4u);
    }
    {
        fx::Out o;
        // A packed path of three points: the destination comes first in full, and the others are
        // words of quarter-unit offsets that are subtracted from it. 0x4 is 4 quarters in x, so 10
        // - 1 = 9; 0x00400000 is 1 quarter in z, whose bits begin at 22, so 30 - 0.25 = 29.75.
        o.packed_guid(7).vec3(0, 0, 0).u32(1).u8(0).u32(0).u32(500).u32(3).vec3(10, 20, 30).u32(0x4).u32(0x00400000);
        wire::ReadCursor c(o.bytes);
        auto m = monster_move::read_monster_move(c, false);
        ASSERT_TRUE(m);
        // Three points were sent and one more is put ahead of them, so the sent ones start at
        // index 1.
        ASSERT_EQ(m->points.size(), 4u);
        EXPECT_EQ(m->points[1], (Vector3d{9, 20, 30}));
        EXPECT_EQ(m->points[2], (Vector3d{10, 20, 29.75f}));
        // The destination is first on the wire but last in the path.
        EXPECT_EQ(m->points[3], (Vector3d{10, 20, 30}));
        EXPECT_EQ(m->duration_ms, 500u);
    }
    {
        fx::Out o;
        // With true, a second packed guid for the transport follows the mover's. Facing type 4
        // brings an angle, and 0x200 is the flying flag.
        o.packed_guid(7).packed_guid(9).vec3(0, 0, 0).u32(1).u8(4).f32(1.5f).u32(0x200).u32(10).u32(0);
        wire::ReadCursor c(o.bytes);
        auto m = monster_move::read_monster_move(c, true);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->transport, 9u);
        EXPECT_EQ(m->facing.kind, monster_move::MonsterFacing::Kind::Angle);
        EXPECT_TRUE(m->flying);
        // With no points sent, the list stays empty and gets no extra point at the front.
        EXPECT_TRUE(m->points.empty());
    }
    {
        // offset word 0x7FF is dx = -1: the point lies 0.25 beyond the destination
        fx::Out o;
        o.u32(2).vec3(0, 0, 0).u32(0x7FF);
        wire::ReadCursor c(o.bytes);
        auto p = monster_move::read_monster_move_spline(c, false);
        ASSERT_TRUE(p);
        // The offset has 11 bits with a sign: 0 - (-1 × 0.25) = 0.25. Read unsigned it would be
        // 2047 and give -511.75.
        EXPECT_EQ((*p)[0].x, 0.25f);
    }
    {
        // a hostile point count runs into the end of the body
        fx::Out o;
        o.u32(0xFFFFFFFF).vec3(0, 0, 0);
        wire::ReadCursor c(o.bytes);
        EXPECT_FALSE(monster_move::read_monster_move_spline(c, true));
    }
}

TEST(MovementBlock, LivingSplineAndPositionParts) {
    fx::MovementPart part;
    // Asks for a living part, a position and a transport time. The living part's own flag
    // 0x00400000 then adds the spline.
    part.update_flags = 0x20 | 0x40 | 0x02;
    part.living.flags = 0x00400000;
    part.living.x = 5;
    part.transport_time = 99;
    part.spline_points = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
    Bytes b = fx::movement_part(part);
    wire::ReadCursor c(b);
    auto m = update_object::movement::MovementBlock::read(c);
    ASSERT_TRUE(m);
    EXPECT_TRUE(c.at_end());
    ASSERT_TRUE(m->spline);
    // Of four points sent the two inner ones are kept; the first and the last are left out.
    ASSERT_EQ(m->spline->points.size(), 2u);
    EXPECT_EQ(m->spline->points[0], (Vector3d{2, 2, 2}));
    EXPECT_TRUE(m->spline->flying);
    // The position is filled from the living part's coordinates.
    EXPECT_EQ(m->position->pos.x, 5);
    EXPECT_EQ(m->transport_time, 99u);
    ASSERT_TRUE(m->speeds);
    EXPECT_EQ((*m->speeds)[1], 7.0f);

    // With three points the block has no usable spline, yet it must still be read to its end, or
    // the next block would start in the wrong place.
    part.spline_points.pop_back();
    b = fx::movement_part(part);
    wire::ReadCursor c3(b);
    m = update_object::movement::MovementBlock::read(c3);
    ASSERT_TRUE(m);
    EXPECT_TRUE(c3.at_end());
    EXPECT_FALSE(m->spline);

    // A lone zero byte of update flags is a complete block with no parts.
    const Bytes none{0};
    wire::ReadCursor c0(none);
    m = update_object::movement::MovementBlock::read(c0);
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->position || m->living || m->speeds || m->transport_time);
}

TEST(UpdateObject, BlocksOfEveryKind) {
    fx::MovementPart pos;
    pos.update_flags = 0x40;
    pos.living.x = 3;
    // Puts one block of each kind in a row; since blocks carry no length, an error in one would
    // upset those after it.
    const Bytes body = fx::UpdateObject{}
                           .values(0x10, {{0, 5}, {2, 7}, {63, 9}})
                           .movement(0x11, pos)
                           .create(0x12, 9, pos, {{22, 100}}, 3)
                           .out_of_range({1, 2})
                           .near({})
                           .body();
    wire::ReadCursor c(body);
    auto r = update_object::read_update_object(c);
    ASSERT_TRUE(r) << r.error().text;
    ASSERT_EQ(r->size(), 5u);
    const auto& v = (*r)[0];
    EXPECT_EQ(v.kind, update_object::Object::Kind::Values);
    // The store grows in mask words of 32 fields: field 63 needs two words, hence 64 values.
    EXPECT_EQ(v.fields.values.size(), 64u);
    EXPECT_EQ(v.fields.get_u32(63), 9u);
    // Field 1 has room in the store but was not sent, and that is told apart from a sent zero.
    EXPECT_EQ(v.fields.get_u32(1), std::nullopt);
    EXPECT_EQ((*r)[1].movement.position->pos.x, 3);
    const auto& cr = (*r)[2];
    EXPECT_EQ(cr.kind, update_object::Object::Kind::Create);
    // Type 9 is not a known one and is treated as a plain object, whose layout has 6 fields.
    EXPECT_EQ(cr.object_type, update_object::ObjectType::Object);
    EXPECT_EQ(cr.fields.block_len, 6);
    EXPECT_EQ((*r)[3].guids, (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ((*r)[4].kind, update_object::Object::Kind::Near);
}

TEST(UpdateObject, ShortCountsAndUnknownTypes) {
    // The smallest body is five bytes, a count word and one byte more, so four are too few even
    // for an empty list.
    const Bytes four{0, 0, 0, 0};
    wire::ReadCursor c4(four);
    EXPECT_FALSE(update_object::read_update_object(c4));
    const Bytes empty{0, 0, 0, 0, 0};
    wire::ReadCursor c5(empty);
    EXPECT_TRUE(update_object::read_update_object(c5)->empty());

    const Bytes bad = fx::UpdateObject{}.raw_block({6}).body();
    wire::ReadCursor cb(bad);
    auto r = update_object::read_update_object(cb);
    ASSERT_FALSE(r);
    // An unknown block type is bad data, not a short body; without knowing its form the reader
    // cannot skip it.
    EXPECT_EQ(r.error().kind, ParseError::Kind::InvalidData);
    EXPECT_EQ(r.error().text, "unknown object update_type 6");

    // a count of four billion blocks with two present fails without reserving for the count
    const Bytes lying = fx::UpdateObject{}.values(1, {{1, 1}}).values(2, {}).body(0xFFFFFFFF);
    wire::ReadCursor cl(lying);
    r = update_object::read_update_object(cl);
    ASSERT_FALSE(r);
    // The two blocks present are read, and the third then meets the end of the body.
    EXPECT_EQ(r.error().text, "failed to fill whole buffer");
}

TEST(ObjectFields, StorageGrowsWithTheHighestFieldSet) {
    // 255 announced mask words, one bit set in the first: storage for one word only
    const Bytes b = fx::field_block({{3, 42}}, uint8_t(255));
    wire::ReadCursor c(b);
    auto f = fields::ObjectFields::read(c);
    ASSERT_TRUE(f);
    // The 254 empty mask words take no storage but still have to be read past.
    EXPECT_TRUE(c.at_end());
    EXPECT_EQ(f->mask.size(), 1u);
    EXPECT_EQ(f->values.size(), 32u);
    EXPECT_EQ(f->get_u32(3), 42u);

    // Three mask words without a bit set leave the store as empty as if none had been sent.
    const Bytes zero = fx::field_block({}, uint8_t(3));
    wire::ReadCursor cz(zero);
    f = fields::ObjectFields::read(cz);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->is_empty());
    EXPECT_TRUE(f->values.empty());
}

TEST(ObjectFields, FieldsPastEveryLayoutAreReadAndRefused) {
    // A values block names no type: what lies past the largest layout (the player's 1282 fields) is
    // refused, its value still read so that the next byte is where it should be.
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, uint32_t>> sent;
        // Mask words expected in the store, counting accepted fields alone.
        size_t words;
        // How many sent fields lie past the largest layout.
        uint16_t refused;
    };
    // Field 1281 is in word 40, so 41 words are kept. Field 1282 shares that word but is refused,
    // so the store stays at the one word needed for field 3. Field 8159 is the last that 255 words
    // can name, as 255 × 32 = 8160.
    const std::vector<Case> cases = {
        {"the last player field", {{3, 1}, {1281, 2}}, 41, 0},
        {"the first field past it", {{3, 1}, {1282, 2}}, 1, 1},
        {"the last of 255 words alone", {{8159, 2}}, 0, 1},
        {"several past", {{5, 1}, {1300, 2}, {4000, 3}, {8159, 4}}, 1, 3},
    };
    for (const Case& k : cases) {
        Bytes b = fx::field_block(k.sent, uint8_t(255));
        // A marker behind the block: if a refused value were not read, more than one byte would
        // remain.
        b.push_back(0xAB);
        wire::ReadCursor c(b);
        auto f = fields::ObjectFields::read(c);
        ASSERT_TRUE(f) << k.name;
        EXPECT_EQ(c.remaining(), 1u) << k.name;
        EXPECT_EQ(f->mask.size(), k.words) << k.name;
        EXPECT_EQ(f->values.size(), k.words * 32) << k.name;
        EXPECT_EQ(f->refused, k.refused) << k.name;
        // A refused field reads as 0 through raw, while an accepted one gives the value sent.
        for (auto [i, v] : k.sent) EXPECT_EQ(f->raw(i), i < 1282 ? v : 0u) << k.name << " field " << i;
    }
}

TEST(UpdateObject, CreationKeepsOnlyItsTypesLayout) {
    fx::MovementPart pos;
    pos.update_flags = 0x40;
    // A type as sent and the number of fields in its layout.
    struct Case {
        uint8_t type;
        uint16_t len;
    };
    // The types' layouts differ in length, and the unknown type 9 falls back to the 6 fields of a
    // plain object.
    for (auto [type, len] : {Case{1, 48}, Case{3, 188}, Case{4, 1282}, Case{7, 38}, Case{9, 6}}) {
        // Sends the first field, the last one of the layout, the first past it and one far past
        // it, which leaves two to be refused. The values block behind it shows that reading stays
        // in step.
        const Bytes body = fx::UpdateObject{}
                               .create(0x12, type, pos, {{0, 1}, {uint16_t(len - 1), 2}, {len, 3}, {1500, 4}})
                               .values(0x13, {{1, 5}})
                               .body();
        wire::ReadCursor c(body);
        auto r = update_object::read_update_object(c);
        ASSERT_TRUE(r) << int(type);
        ASSERT_EQ(r->size(), 2u) << int(type);
        const auto& cr = (*r)[0];
        EXPECT_EQ(cr.sent_type, type);
        EXPECT_EQ(cr.fields.block_len, len);
        EXPECT_EQ(cr.fields.raw(uint32_t(len - 1)), 2u) << int(type);
        EXPECT_FALSE(cr.fields.is_sent(len)) << int(type);
        EXPECT_EQ(cr.fields.refused, 2) << int(type);
        // The words needed for the last field of the layout: for 188 fields that is 187 / 32 + 1 =
        // 6, for 1282 it is 41.
        EXPECT_EQ(cr.fields.mask.size(), size_t(len - 1) / 32 + 1) << int(type);
        EXPECT_EQ((*r)[1].fields.raw(1), 5u) << int(type);
    }
    // Dropping from a layout keeps the fields below it and the store as small as they need.
    fields::ObjectFields f = fields::ObjectFields::from_pairs({{2, 1}, {40, 2}, {70, 3}});
    // Field 40 is below the limit and stays; field 70 goes, and with it the third mask word. The
    // result is the number of fields dropped.
    EXPECT_EQ(f.drop_from(41), 1);
    fields::ObjectFields kept = fields::ObjectFields::from_pairs({{2, 1}, {40, 2}});
    // The dropped field also counts as refused, and the comparison of two stores takes that in.
    kept.refused = 1;
    EXPECT_EQ(f, kept);
}

TEST(ObjectFields, InsertMergeAndDiff) {
    fields::ObjectFields f;
    f.insert(1281, 5);
    EXPECT_EQ(f.mask.size(), 41u);
    // Field 1281 needs 41 words, and 41 × 32 is 1312.
    EXPECT_EQ(f.values.size(), 1312u);

    fields::ObjectFields created = fields::ObjectFields::from_pairs({{7, 3}, {22, 60}});
    // A layout length marks the store as coming from a creation. The update below has none.
    created.block_len = 188;
    fields::ObjectFields update = fields::ObjectFields::from_pairs({{22, 50}});
    std::vector<std::tuple<uint16_t, uint32_t, uint32_t>> changes;
    auto record = [&](uint16_t i, uint32_t a, uint32_t b) { changes.emplace_back(i, a, b); };
    fields::ObjectFields store = created;
    store.merge_diff(fields::ObjectFields(update), record);
    // One change is reported, with the index, the old value and the new one.
    EXPECT_EQ(changes, (decltype(changes){{22, 60, 50}}));
    EXPECT_EQ(store.get_u32(22), 50u);
    // Field 100 was not sent, but it lies within the 188 fields of the layout, so it is known to
    // be zero.
    EXPECT_EQ(store.get_u32(100), 0u);
    // Field 200 is past the layout, so there is no value for it at all.
    EXPECT_EQ(store.get_u32(200), std::nullopt);
    changes.clear();
    store.merge_diff(fields::ObjectFields(update), record);
    // Merging the same update again changes nothing, and so nothing is reported.
    EXPECT_TRUE(changes.empty());

    fields::ObjectFields recreate = fields::ObjectFields::from_pairs({{22, 50}});
    // With a layout length the incoming store is a creation and replaces the old state, where an
    // update would leave unsent fields alone.
    recreate.block_len = 188;
    store.merge_diff(std::move(recreate), record);
    // Field 7 is not in the new creation, so it falls from 3 to 0 and that is reported. Field 22
    // was already 50 and is not.
    EXPECT_EQ(changes, (decltype(changes){{7, 3, 0}}));
    EXPECT_FALSE(store.is_sent(7));
    // The layout length of 188 leads back to type 3; an empty store has none and gives 255.
    EXPECT_EQ(store.created_as(), 3);
    EXPECT_EQ(fields::ObjectFields{}.created_as(), 255);

    fields::ObjectFields g = fields::ObjectFields::from_pairs({{6, 5}});
    // A guid takes two fields, low half first. With just the low half sent the high half counts as
    // zero, but a high half without the low one gives no guid.
    EXPECT_EQ(g.get_guid(6), 5u);
    g = fields::ObjectFields::from_pairs({{7, 5}});
    EXPECT_EQ(g.get_guid(6), std::nullopt);
}

TEST(Dispatch, SessionBodies) {
    auto ok = parse_server(0x1EE, fx::auth_response(0x0C));
    ASSERT_TRUE(ok);
    // The code 0x0C may come without billing data, and the field then stays unset rather than
    // zero.
    EXPECT_FALSE(ok->get<AuthResponse>()->billing_rested);
    auto billed = parse_server(0x1EE, fx::auth_response(0x0C, 77));
    EXPECT_EQ(billed->get<AuthResponse>()->billing_rested, 77u);
    // The code 0x1B brings a place in the queue and leaves the billing field unset.
    auto queued = parse_server(0x1EE, fx::auth_response(0x1B, {}, 12));
    EXPECT_EQ(queued->get<AuthResponse>()->queue_position, 12u);
    EXPECT_FALSE(queued->get<AuthResponse>()->billing_rested);
    auto reject = parse_server_with_tail(0x1EE, Bytes{0x0D, 1, 2, 3, 4, 5, 6});
    // A refusal code is one byte long, so the six bytes behind it are left over and are not an
    // error.
    EXPECT_EQ(reject->second, 6u);
    EXPECT_FALSE(parse_server(0x1EE, {}));

    auto chars = parse_server(0x03B, fx::char_enum({{.guid = 5, .name = "Ann", .race = 2}, {}}));
    ASSERT_TRUE(chars);
    const auto& list = chars->get<packet::CharEnum>()->characters;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Ann");
    // Entry 18 holds 1018 and 18, so the pairs before it were each read at their full size.
    EXPECT_EQ(list[0].equipment[18], (std::pair<uint32_t, uint8_t>{1018, 18}));
    Bytes cut = fx::char_enum({{}});
    // One byte missing at the end fails the whole list instead of returning fewer characters.
    cut.pop_back();
    EXPECT_FALSE(parse_server(0x03B, cut));
}

TEST(Dispatch, InlineBodies) {
    // The word 0 is followed by the byte 2, which makes the logout instant, as the flag need not
    // be exactly 1. The 9 is left over.
    auto logout = parse_server_with_tail(0x04C, Bytes{0, 0, 0, 0, 2, 9});
    ASSERT_TRUE(logout);
    EXPECT_TRUE(logout->first.get<LogoutResponse>()->instant);
    EXPECT_EQ(logout->second, 1u);
    EXPECT_FALSE(parse_server(0x04C, Bytes{0, 0, 0, 0}));

    // The transport part is eight bytes, all or nothing: 4 bytes have none, 12 have one, and 8
    // would cut it in half.
    EXPECT_FALSE(parse_server(0x03F, Bytes(8, 0)));
    EXPECT_FALSE(parse_server(0x03F, Bytes(4, 0))->get<TransferPending>()->transport);
    EXPECT_TRUE(parse_server(0x03F, Bytes(12, 0))->get<TransferPending>()->transport);

    auto creature = parse_server_with_tail(0x061, le32(0x80000007));
    ASSERT_TRUE(creature);
    // The top bit marks an unknown creature and is taken off the entry, so 0x80000007 becomes 7
    // without a name.
    EXPECT_EQ(creature->first.get<CreatureQueryResponse>()->entry, 7u);
    EXPECT_FALSE(creature->first.get<CreatureQueryResponse>()->name);

    fx::Out emote;
    // The word 5 is the length of the name, but the name ends at the zero byte. All five bytes are
    // still read, so nothing is left over.
    emote.u64(1).u32(2).u32(3).u32(5).raw({'A', 'B', 0, 'C', 'D'});
    auto te = parse_server_with_tail(0x105, emote.bytes);
    EXPECT_EQ(te->first.get<TextEmote>()->name, "AB");
    EXPECT_EQ(te->second, 0u);

    // Packs year, month, day, hour and minute into one word, the minute lowest.
    const uint32_t t = (3u << 24) | (2u << 20) | (5u << 14) | (7u << 6) | 30u;
    fx::Out ts;
    ts.u32(t).f32(0.5f);
    auto time_speed = parse_server(0x042, ts.bytes);
    auto speed = time_speed->get<LoginSetTimeSpeed>();
    // The day number uses months of 31 days: 3 × 372 + 2 × 31 + 5 = 1183.
    EXPECT_EQ(speed->day_number, 1183u);
    EXPECT_EQ(speed->hour, 7);
    EXPECT_EQ(speed->minute, 30);

    // Announces 64 factions and ends inside the first, so the read must fail.
    auto factions = parse_server(0x122, fx::Out{}.u32(64).u32(0).bytes);
    EXPECT_FALSE(factions);

    auto run_mode = parse_server(0x30D, Bytes{1, 5});
    ASSERT_TRUE(run_mode);
    // Run mode is walk mode switched off: both share one kind, while the name still tells which
    // opcode came in.
    EXPECT_EQ(run_mode->get<SplineMoveToggle>()->kind, MoveToggleKind::WalkMode);
    EXPECT_FALSE(run_mode->get<SplineMoveToggle>()->on);
    EXPECT_EQ(run_mode->name(), "SMSG_SPLINE_MOVE_SET_RUN_MODE");

    // These messages have no body, so the opcode alone has to tell the errors apart.
    EXPECT_EQ(*parse_server(0x148, {})->get<AttackSwingError>(), *parse_server(0x149, {})->get<AttackSwingError>());
}

// The chat scene's server messages, as the fixture writes them, read back whole: nothing left over
// and every field where the reader looks for it.
TEST(Dispatch, ChatFixtureBodiesReadWhole) {
    // Reads a body, checks that nothing is left and returns the packet by value, so the caller's
    // pointers into it stay good while that copy lives. It uses EXPECT because gtest's ASSERT
    // needs a function that returns nothing.
    const auto whole = [](uint16_t opcode, const Bytes& body) {
        auto read = parse_server_with_tail(opcode, body);
        EXPECT_TRUE(read) << std::hex << opcode;
        if (read) {
            EXPECT_EQ(read->second, 0u) << std::hex << opcode;
        }
        return read ? std::optional(read->first) : std::nullopt;
    };
    struct LineCase {
        fx::ChatLine line;
        uint64_t target;
    };
    // The line of type 0 comes back with the sender's guid as its target; the types 6 and 14 give
    // 0. A channel is present for type 14 alone, hence the value_or below.
    for (const auto& [line, target] : {LineCase{{.type = 0, .language = 1, .sender = 0x12, .text = "well met"}, 0x12},
                                       LineCase{{.type = 6, .sender = 0x11, .text = "psst", .tag = 1}, 0},
                                       LineCase{{.type = 14, .sender = 0x12, .channel = "Trade", .text = "linen"}, 0}}) {
        const auto read = whole(fx::kMessageChatOpcode, fx::message_chat(line));
        const auto* m = read ? read->get<social::ChatMessage>() : nullptr;
        ASSERT_NE(m, nullptr) << line.text;
        EXPECT_EQ(m->chat_type, line.type);
        EXPECT_EQ(m->language, line.language);
        EXPECT_EQ(m->sender, line.sender);
        EXPECT_EQ(m->target, target);
        EXPECT_EQ(m->channel.value_or(""), line.channel);
        EXPECT_EQ(m->text, line.text);
        EXPECT_EQ(m->chat_tag, line.tag);
    }

    const auto joined = whole(fx::kChannelNotifyOpcode, fx::channel_you_joined("Trade", 0x18));
    const auto* notify = joined ? joined->get<social::ChannelNotify>() : nullptr;
    ASSERT_NE(notify, nullptr);
    EXPECT_EQ(notify->notice_type, 2);
    EXPECT_EQ(notify->channel, "Trade");
    // std::get throws if the tail holds another form, which fails the test as well.
    EXPECT_EQ(std::get<social::notice::Flags>(notify->tail).flags, 0x18u);

    const auto played = whole(fx::kPlayedTimeOpcode, fx::played_time(90061, 3723));
    ASSERT_TRUE(played && played->get<social::PlayedTime>());
    EXPECT_EQ(played->get<social::PlayedTime>()->total_seconds, 90061u);
    EXPECT_EQ(played->get<social::PlayedTime>()->level_seconds, 3723u);

    const auto named = whole(fx::kNameQueryResponseOpcode, fx::name_answer({.guid = 0x11, .name = "Bo", .race = 8, .gender = 1, .class_ = 3}));
    const auto* name = named ? named->get<NameQueryResponse>() : nullptr;
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::tie(name->guid, name->name, name->race, name->gender, name->class_),
              std::make_tuple(uint64_t(0x11), std::string("Bo"), 8u, 1u, 3u));
}

TEST(Dispatch, RelaysUnparsedAndAddonInfo) {
    auto warden = parse_server_with_tail(0x2E6, Bytes{1, 2, 3});
    ASSERT_TRUE(warden);
    // An opcode without a reader is no error: it is kept as Unparsed with its number, and its
    // whole body counts as read.
    EXPECT_EQ(warden->first.kind(), PacketKind::Unparsed);
    EXPECT_EQ(warden->first.get<packet::Unparsed>()->opcode, 0x2E6);
    EXPECT_EQ(warden->second, 0u);

    fx::Out relay;
    relay.packed_guid(0x99).raw(fx::movement_info({}));
    auto hb = parse_server(0x0EE, relay.bytes);
    ASSERT_TRUE(hb);
    EXPECT_EQ(hb->get<packet::MovementRelay>()->opcode, 0x0EE);
    // Relays share one form and one name, so the opcode is added to the name to tell them apart.
    EXPECT_EQ(hb->name(), "MSG_MOVE relay (0x00ee)");
    // A relay without a body fails, unlike an unparsed message, because its movement is read.
    EXPECT_FALSE(parse_server(0x0EE, {}));
    EXPECT_FALSE(parse::is_movement_relay(0x0C4));
    EXPECT_TRUE(parse::is_movement_relay(0x2B1));

    fx::Out addons;
    addons.u8(2).u8(1).u8(1).raw(Bytes(256, 0)).u32(0).u8(0);  // complete entry with a key
    addons.u8(1).u8(0).u8(0);                                    // complete plain entry
    addons.u8(3).u8(1).u8(0).u8(1);                              // check flag set, word missing
    auto info = parse_server(0x2EF, addons.bytes);
    // The third entry breaks off before its word and is dropped, but the two whole ones are kept
    // and the message succeeds.
    EXPECT_EQ(info->get<packet::AddonInfo>()->states, (std::vector<uint8_t>{2, 1}));
    EXPECT_TRUE(parse_server(0x2EF, {})->get<packet::AddonInfo>()->states.empty());
}

TEST(Dispatch, CompressedUpdateObject) {
    Bytes inner = fx::UpdateObject{}.values(3, {{22, 1}}).body();
    inner.insert(inner.end(), {7, 7, 7});
    Bytes body = fx::compressed(inner);
    body.push_back(0xAA);
    auto r = parse_server_with_tail(0x1F6, body);
    ASSERT_TRUE(r) << r.error().text;
    EXPECT_EQ(r->first.kind(), PacketKind::UpdateObject);
    // The inflated body is parsed as a plain update and takes that name, so later code meets one
    // form.
    EXPECT_EQ(r->first.name(), "SMSG_UPDATE_OBJECT");
    EXPECT_EQ(r->second, 4u);  // three inflated bytes and one after the stream

    // Three bytes are too few for the size word; the next body has that word, but no valid zlib
    // stream behind it.
    EXPECT_FALSE(parse_server(0x1F6, Bytes{1, 2, 3}));
    EXPECT_FALSE(parse_server(0x1F6, fx::Out{}.u32(10).raw({1, 2, 3, 4}).bytes));
}

TEST(Dispatch, InflatedOutputIsCappedPerFrame) {
    // One byte more than a frame may inflate, all zeros so that the compressed form stays small.
    const Bytes big(parse::kMaxInflatedPerFrame + 1, 0);
    auto r = parse_server(0x1F6, fx::compressed(big));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, ParseError::Kind::InvalidData);
    // the declared size caps nothing: an update declared one byte short or as 0, and compressed
    // moves declared short, all parse whole
    const Bytes inner = fx::UpdateObject{}.values(3, {{22, 1}}).body();
    for (const uint32_t declared : {uint32_t(inner.size() - 1), 0u}) {
        auto update = parse_server(0x1F6, fx::compressed(inner, declared));
        ASSERT_TRUE(update) << declared << ": " << update.error().text;
        EXPECT_EQ(update->kind(), PacketKind::UpdateObject) << declared;
    }
    const Bytes records = fx::moves_record(0x1F6, fx::compressed(inner));
    auto short_moves = parse_server(0x2FB, fx::compressed(records, 1));
    ASSERT_TRUE(short_moves) << short_moves.error().text;
    ASSERT_NE(short_moves->get<packet::CompressedMoves>(), nullptr);
    EXPECT_EQ(short_moves->get<packet::CompressedMoves>()->packets.size(), 1u);
    // nested compressed updates inside compressed moves share the frame's allowance: each record
    // stays small, their sum does not
    const Bytes nested = fx::compressed(Bytes(220000, 0));
    // A record's size is a single byte and includes the two opcode bytes, which leaves 255 - 2 =
    // 253 for the body.
    ASSERT_LE(nested.size(), 253u);
    auto moves_of = [&](size_t n) {
        Bytes moves;
        for (size_t i = 0; i < n; ++i) {
            const Bytes rec = fx::moves_record(0x1F6, nested);
            moves.insert(moves.end(), rec.begin(), rec.end());
        }
        return fx::compressed(moves);
    };
    EXPECT_TRUE(parse_server(0x2FB, moves_of(4)));
    // The quotient rounded down, plus one, is the first number of records whose sum must pass the
    // limit.
    auto over = parse_server(0x2FB, moves_of(parse::kMaxInflatedPerFrame / 220000 + 1));
    ASSERT_FALSE(over);
    EXPECT_NE(over.error().text.find("exceeds"), std::string::npos) << over.error().text;
}

TEST(Dispatch, CompressedMoves) {
    fx::Out relay;
    relay.packed_guid(5).raw(fx::movement_info({}));
    Bytes records = fx::moves_record(0x0EE, relay.bytes);
    const Bytes fwd = fx::moves_record(0x0B5, relay.bytes);
    records.insert(records.end(), fwd.begin(), fwd.end());
    auto r = parse_server(0x2FB, fx::compressed(records));
    ASSERT_TRUE(r) << r.error().text;
    const auto& inner = r->get<packet::CompressedMoves>()->packets;
    ASSERT_EQ(inner.size(), 2u);
    // The packets keep the order of their records.
    EXPECT_EQ(inner[1].get<packet::MovementRelay>()->opcode, 0x0B5);

    EXPECT_TRUE(parse_server(0x2FB, fx::compressed({}))->get<packet::CompressedMoves>()->packets.empty());

    auto size1 = parse_server(0x2FB, fx::compressed({1, 0xEE, 0}));
    // The size includes the two opcode bytes, so anything below 2 is impossible.
    EXPECT_EQ(size1.error().text, "compressed-moves record size 1 < 2");
    auto nested = parse_server(0x2FB, fx::compressed(fx::moves_record(0x2FB, {})));
    // Refused outright, which keeps the depth of unpacking bounded.
    EXPECT_EQ(nested.error().text, "compressed-moves nested inside compressed-moves");
    auto wants = parse_server(0x2FB, fx::compressed({10, 0xDD, 0, 1}));
    // A size of 10 less the two opcode bytes wants 8, and one byte is there.
    EXPECT_EQ(wants.error().text, "compressed-moves record 0x00dd wants 8B, 1B left");
    EXPECT_EQ(wants.error().kind, ParseError::Kind::UnexpectedEof);
    auto short_move = parse_server(0x2FB, fx::compressed(fx::moves_record(0x0DD, {1, 2})));
    // An error from inside a record gets the opcode and name put in front, while its kind is
    // passed on unchanged.
    EXPECT_EQ(short_move.error().text, "compressed-moves record 0x00dd (SMSG_MONSTER_MOVE): failed to fill whole buffer");
    EXPECT_EQ(short_move.error().kind, ParseError::Kind::UnexpectedEof);
}

TEST(Names, OpcodeTableAndPacketNames) {
    using opcode_names::opcode_name;
    // Pins the size of the table, so a name added or lost by accident shows up here.
    EXPECT_EQ(opcode_names::opcode_count(), 825u);
    EXPECT_EQ(opcode_name(0x000), "MSG_NULL_ACTION");
    EXPECT_EQ(opcode_name(0x33B), "SMSG_DEFENSE_MESSAGE");
    EXPECT_EQ(opcode_name(0x1F6), "SMSG_COMPRESSED_UPDATE_OBJECT");
    // Gaps in the table, with 0x33A and 0x33C on both sides of a named opcode: lookups there give
    // no name, not a neighbour's.
    for (uint16_t op : {0x13F, 0x140, 0x33A, 0x33C}) EXPECT_FALSE(opcode_name(op)) << op;
    // Without a table entry the name falls back to the number in hexadecimal.
    EXPECT_EQ(parse_server(0x0002, {})->name(), "opcode 0x0002");
    EXPECT_EQ(parse_server(0x03B, Bytes{0})->name(), "SMSG_CHAR_ENUM");
    fx::Out force;
    force.packed_guid(1).u32(0).f32(1);
    EXPECT_EQ(parse_server(0x0E4, force.bytes)->name(), "SMSG_FORCE_RunBack_SPEED_CHANGE");
    EXPECT_EQ(parse_server(0x16F, le32(0))->name(), "SMSG_DISMOUNTRESULT");
    EXPECT_EQ(parse_server(0x297, {})->name(), "SMSG_MEETINGSTONE_SUCCESS");
}

}  // namespace
}  // namespace quarnel_protocol::messages
