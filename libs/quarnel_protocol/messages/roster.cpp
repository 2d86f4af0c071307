/*
 * Reads one character list entry from a wire cursor, field by field in wire order, into a
 * Character. Fields that are not kept are skipped by their size, so the reads after them stay
 * aligned.
 */
#include "quarnel_protocol/messages/roster.hpp"

#include "quarnel_protocol/messages/body_reader.hpp"

namespace quarnel_protocol::messages::roster {

ParseResult<Character> Character::read(wire::ReadCursor& c) {
    BodyReader in(c);
    Character ch;
    ch.guid = in.u64();
    ch.name = in.cstring();
    ch.race = in.u8();
    ch.class_ = in.u8();
    ch.gender = in.u8();
    ch.skin = in.u8();
    ch.face = in.u8();
    ch.hair_style = in.u8();
    ch.hair_color = in.u8();
    ch.facial_hair = in.u8();
    ch.level = in.u8();
    ch.zone = in.u32();
    ch.map = in.u32();
    ch.position = in.vec3();
    in.skip(4);  // guild id
    ch.flags = in.u32();
    in.skip(1);  // first-login flag
    ch.pet_display_id = in.u32();
    ch.pet_level = in.u32();
    ch.pet_family = in.u32();
    for (auto& [display, type] : ch.equipment) {
        display = in.u32();
        type = in.u8();
    }
    in.skip(5);  // bag
    // Checked once for all the reads above: a shortfall anywhere refuses the whole entry, so no
    // half-filled Character gets out.
    if (!in.ok()) return std::unexpected(ParseError::eof());
    return ch;
}

}  // namespace quarnel_protocol::messages::roster
