// One entry of the character list (SMSG_CHAR_ENUM).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_protocol::messages::roster {

struct Character {
    uint64_t guid = 0;
    std::string name;
    uint8_t race = 0, class_ = 0, gender = 0, skin = 0, face = 0, hair_style = 0, hair_color = 0, facial_hair = 0;
    uint8_t level = 0;
    uint32_t zone = 0;
    uint32_t map = 0;
    Vector3d position;
    uint32_t flags = 0;
    uint32_t pet_display_id = 0, pet_level = 0, pet_family = 0;
    std::array<std::pair<uint32_t, uint8_t>, 19> equipment{};  // (display id, inventory type) by slot

    // Every field must be there: 159 bytes and the name.
    static ParseResult<Character> read(wire::ReadCursor& c);
};

}  // namespace quarnel_protocol::messages::roster
