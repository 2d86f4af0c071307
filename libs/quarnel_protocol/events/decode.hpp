// Turns parsed server messages into session events. Decoding cannot fail and keeps no state;
// payloads are moved out of the message, never copied.
#pragma once

#include <vector>

#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/packet.hpp"

namespace quarnel_protocol::events::decode {

std::vector<SessionEvent> decode(messages::packet::ServerPacket&& packet);
std::vector<SessionEvent> decode_objects(std::vector<messages::update_object::Object>&& blocks);

}  // namespace quarnel_protocol::events::decode
