// The update-object message (plain and, after inflating, compressed): which objects exist near the
// player, where they are and their replicated update fields.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_protocol::messages::update_object {

using fields::ObjectFields;
using movement::MovementBlock;

enum class ObjectType : uint8_t { Object = 0, Item, Container, Unit, Player, GameObject, DynamicObject, Corpse };
std::string_view to_string(ObjectType t);
// The number of update fields the game defines for the type.
uint16_t field_count(ObjectType t);

struct Object {
    enum class Kind : uint8_t { Values, Movement, Create, OutOfRange, Near };
    Kind kind = Kind::Values;
    uint64_t guid = 0;                       // Values, Movement, Create
    ObjectType object_type = ObjectType::Object;  // Create
    uint8_t sent_type = 0;                   // Create: the type byte as sent (8 or more reads as Object)
    MovementBlock movement;                  // Movement, Create
    ObjectFields fields;                     // Values, Create
    std::vector<uint64_t> guids;             // OutOfRange, Near
};

ParseResult<std::vector<Object>> read_update_object(wire::ReadCursor& c);
ParseResult<std::vector<uint64_t>> read_guid_list(wire::ReadCursor& c);

}  // namespace quarnel_protocol::messages::update_object
