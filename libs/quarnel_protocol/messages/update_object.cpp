/*
 * Turns the body of an object update into a list of Objects, one per wire block, and reads counted
 * GUID lists. The type byte that opens a block decides what follows: fields, movement, both of
 * them after an object type, or a GUID list. BodyReader and the nested readers advance the same
 * cursor, so they have to run in wire order. An error anywhere ends the call and drops the blocks
 * already read.
 */
#include "quarnel_protocol/messages/update_object.hpp"

#include <array>

#include <fmt/format.h>

#include "quarnel_protocol/messages/body_reader.hpp"

namespace quarnel_protocol::messages::update_object {

namespace {

// Limits only the space reserved up front; the reading loops don't consult it, so a longer list is
// still read in full.
constexpr size_t kMaxListReserve = 65535;
// The smallest wire block: the update type, a one-byte packed GUID and a field block of no words.
constexpr size_t kMinBlockWire = 3;

}  // namespace

std::string_view to_string(ObjectType t) {
    switch (t) {
        case ObjectType::Object: return "Object";
        case ObjectType::Item: return "Item";
        case ObjectType::Container: return "Container";
        case ObjectType::Unit: return "Unit";
        case ObjectType::Player: return "Player";
        case ObjectType::GameObject: return "GameObject";
        case ObjectType::DynamicObject: return "DynamicObject";
        case ObjectType::Corpse: return "Corpse";
    }
    // Reached only by a value outside the enum, which therefore prints as Object.
    return "Object";
}

// The mask keeps the index within 0 to 7, one entry for each ObjectType; a stray 9 would wrap to
// entry 1.
uint16_t field_count(ObjectType t) { return fields::kLayoutFieldCounts[size_t(t) & 7]; }

ParseResult<std::vector<uint64_t>> read_guid_list(wire::ReadCursor& c) {
    BodyReader in(c);
    const uint32_t n = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    std::vector<uint64_t> guids;
    // A packed GUID takes at least one byte, so 10 bytes left can't hold more than 10 entries,
    // whatever the count claims.
    guids.reserve(reserve_hint(n, kMaxListReserve, in.remaining(), 1));
    for (uint32_t i = 0; i < n; ++i) {
        guids.push_back(in.packed_guid());
        // Checked on every pass so that a huge count stops at the first missing entry.
        if (!in.ok()) return std::unexpected(ParseError::eof());
    }
    return guids;
}

ParseResult<std::vector<Object>> read_update_object(wire::ReadCursor& c) {
    BodyReader in(c);
    const uint32_t n = in.u32();
    // The byte after the count is stepped over and not kept; the check below covers both reads.
    in.skip(1);
    if (!in.ok()) return std::unexpected(ParseError::eof());
    std::vector<Object> blocks;
    if (n == 0) return blocks;
    blocks.reserve(reserve_hint(n, kMaxListReserve, in.remaining(), kMinBlockWire));
    for (uint32_t i = 0; i < n; ++i) {
        if (in.at_end()) {
            in.fail();
            return std::unexpected(ParseError::eof());
        }
        const uint8_t type = in.u8();
        Object o;
        switch (type) {
            case 0: {
                o.kind = Object::Kind::Values;
                o.guid = in.packed_guid();
                // The reader's state is checked before the cursor goes to ObjectFields, which
                // would otherwise start from a failed read.
                if (!in.ok()) return std::unexpected(ParseError::eof());
                auto f = ObjectFields::read(c);
                if (!f) return std::unexpected(f.error());
                o.fields = std::move(*f);
                break;
            }
            case 1: {
                o.kind = Object::Kind::Movement;
                o.guid = in.packed_guid();
                if (!in.ok()) return std::unexpected(ParseError::eof());
                auto m = MovementBlock::read(c);
                if (!m) return std::unexpected(m.error());
                o.movement = std::move(*m);
                break;
            }
            case 2:
            case 3: {
                o.kind = Object::Kind::Create;
                o.guid = in.packed_guid();
                const uint8_t t = in.u8();
                if (!in.ok()) return std::unexpected(ParseError::eof());
                o.sent_type = t;
                // A sent type of 9 stays in sent_type but becomes Object here, so the block gets
                // Object's field count below.
                o.object_type = t < 8 ? ObjectType(t) : ObjectType::Object;
                auto m = MovementBlock::read(c);
                if (!m) return std::unexpected(m.error());
                o.movement = std::move(*m);
                auto f = ObjectFields::read(c);
                if (!f) return std::unexpected(f.error());
                o.fields = std::move(*f);
                // Has to follow the assignment of fields, which would overwrite it. Values blocks
                // carry no type, so they keep whatever block_len the read gave them.
                o.fields.block_len = field_count(o.object_type);
                // A field past the type's layout means nothing; keeping it would let each creation
                // cost the largest layout.
                o.fields.drop_from(o.fields.block_len);
                break;
            }
            case 4:
            case 5: {
                o.kind = type == 4 ? Object::Kind::OutOfRange : Object::Kind::Near;
                auto g = read_guid_list(c);
                if (!g) return std::unexpected(g.error());
                o.guids = std::move(*g);
                break;
            }
            default:
                // An unknown type gives no way to tell where its block ends, so the blocks after
                // it can't be found and the whole message fails.
                return std::unexpected(ParseError::invalid(fmt::format("unknown object update_type {}", type)));
        }
        blocks.push_back(std::move(o));
    }
    return blocks;
}

}  // namespace quarnel_protocol::messages::update_object
